// A flood of commands written faster than the engine answers them stays with the
// sender: the engine reads ahead only a bounded amount. It drives the engine
// through raw POSIX pipes, to see how much the sender got rid of.

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"

namespace {

TEST(Reliability, AFloodOfCommandsStaysWithTheSender) {
    std::signal(SIGPIPE, SIG_IGN); // an engine that ended early must not end the tests
    // The engine's answers are never read, so it soon waits to write them. From then
    // on it takes no input: what it took is bounded by its read-ahead, not by the
    // flood. The writer stops once its pipe stays full.
    int to_engine[2], from_engine[2];
    ASSERT_EQ(pipe(to_engine), 0);
    ASSERT_EQ(pipe(from_engine), 0);
    const std::string path = engine_path();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(to_engine[0], 0);
        dup2(from_engine[1], 1);
        for (int fd : {to_engine[0], to_engine[1], from_engine[0], from_engine[1]})
            close(fd);
        execl(path.c_str(), path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(to_engine[0]);
    close(from_engine[1]);
    fcntl(to_engine[1], F_SETFL, O_NONBLOCK);

    constexpr size_t FLOOD = 64 * 1024 * 1024;
    std::string chunk;
    for (int i = 0; i < 20000; ++i)
        chunk += "ev\n";
    size_t sent = 0;
    while (sent < FLOOD) {
        const ssize_t put = write(to_engine[1], chunk.data(), chunk.size());
        if (put > 0) {
            sent += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR) break;
        pollfd request{to_engine[1], POLLOUT, 0};
        if (poll(&request, 1, 2000) == 0) break; // the engine takes no more
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(to_engine[1]);
    close(from_engine[0]);
    EXPECT_LT(sent, size_t{8} * 1024 * 1024);
}

} // namespace
