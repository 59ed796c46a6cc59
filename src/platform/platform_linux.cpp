#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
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

void *allocate_table(size_t bytes) {
    // Blocks of a huge page or more start on a huge page boundary, so that the
    // kernel can back them with huge pages once asked to.
    constexpr size_t HUGE_PAGE = size_t{2} << 20;
    const size_t alignment = bytes >= HUGE_PAGE ? HUGE_PAGE : 64;
    void *memory = nullptr;
    if (bytes == 0 || posix_memalign(&memory, alignment, bytes) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
    if (alignment == HUGE_PAGE) madvise(memory, bytes - bytes % HUGE_PAGE, MADV_HUGEPAGE);
#endif
    return memory;
}

void free_table(void *memory) {
    std::free(memory);
}

void platform_init() {
    std::signal(SIGPIPE, SIG_IGN);
}
