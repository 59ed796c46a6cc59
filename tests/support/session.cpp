#include "support/session.h"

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

std::vector<std::string> run_session(Engine &e, const std::string &script) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    // A writer thread, so scripts longer than the pipe's capacity cannot block.
    std::thread writer([&script, fd = fds[1]] {
        size_t done = 0;
        while (done < script.size()) {
            ssize_t put = write(fd, script.data() + done, script.size() - done);
            if (put <= 0) break;
            done += static_cast<size_t>(put);
        }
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
