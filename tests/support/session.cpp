#include "support/session.h"

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "protocol/commands.h"
#include "protocol/engine_io.h"

std::unique_ptr<Engine> make_engine(const Dialect &dialect) {
    return std::make_unique<Engine>(dialect);
}

std::vector<std::string> run_session(const std::string &script) {
    return run_session(*make_engine(), script);
}

namespace {

void write_all(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
}

// Runs the command loop on the pipe's reading end while `writer` writes the
// script into its other end (and closes it).
std::vector<std::string> run_with_writer(Engine &e, const std::function<void(int)> &writer);

} // namespace

std::vector<std::string> run_session(Engine &e, const std::string &script) {
    return run_with_writer(e, [&script](int fd) { write_all(fd, script); });
}

std::vector<std::string> run_session(Engine &e, const std::vector<PacedLine> &script) {
    return run_with_writer(e, [&script](int fd) {
        for (const PacedLine &paced : script) {
            std::this_thread::sleep_for(std::chrono::milliseconds(paced.pause_ms));
            write_all(fd, paced.line + "\n");
        }
    });
}

namespace {

std::vector<std::string> run_with_writer(Engine &e, const std::function<void(int)> &write_script) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    // A writer thread, so scripts longer than the pipe's capacity cannot block.
    std::thread writer([&write_script, fd = fds[1]] {
        write_script(fd);
        close(fd);
    });
    std::vector<std::string> lines;
    set_input_fd(e.input, fds[0]);
    e.output = [&lines](const std::string &line) {
        // A multi-line write (the board printout) is split into its lines.
        size_t start = 0, end;
        while ((end = line.find('\n', start)) != std::string::npos) {
            lines.push_back(line.substr(start, end - start));
            start = end + 1;
        }
        lines.push_back(line.substr(start));
    };
    while (handle_command(e)) {
    }
    e.output = nullptr;
    set_input_fd(e.input, 0);
    writer.join();
    close(fds[0]);
    return lines;
}

} // namespace
