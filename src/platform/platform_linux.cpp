#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

uint32_t clock_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

int32_t input_waiting(int fd) {
    // Only bytes the operating system still holds count; the end of input holds none.
    // A terminal in line mode counts only completed lines.
    int bytes = 0;
    if (ioctl(fd, FIONREAD, &bytes) == 0) return bytes > 0 ? bytes : 0;
    pollfd request{fd, POLLIN, 0};
    return poll(&request, 1, 0) > 0 && (request.revents & POLLIN) ? 1 : 0;
}

bool input_ready(int fd) {
    pollfd request{fd, POLLIN, 0};
    return poll(&request, 1, 0) > 0 && request.revents != 0;
}

size_t read_input(int fd, char *buffer, size_t size) {
    for (;;) {
        ssize_t got = read(fd, buffer, size);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) return 0;
    }
}

void write_output(int fd, const char *data, size_t size) {
    while (size > 0) {
        ssize_t put = write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
}

void platform_init() {
    std::signal(SIGPIPE, SIG_IGN);
}
