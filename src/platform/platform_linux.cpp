#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <ctime>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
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

namespace {

constexpr size_t HUGE_PAGE = size_t{2} << 20;

// Mappings are made and given back in whole pages.
size_t whole_pages(size_t bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return bytes > SIZE_MAX - page ? 0 : (bytes + page - 1) / page * page;
}

} // namespace

void *allocate_table(size_t bytes) {
    const size_t size = whole_pages(bytes);
    // A block of a huge page or more is mapped with room to spare, so that it can
    // start on a huge page boundary; what is left over either side goes back.
    const size_t slack = size >= HUGE_PAGE ? HUGE_PAGE : 0;
    if (size == 0 || size > SIZE_MAX - slack) return nullptr;
    void *mapped =
        mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char *start = static_cast<char *>(mapped);
    if (slack == 0) return start;
    const size_t before = (HUGE_PAGE - reinterpret_cast<uintptr_t>(start) % HUGE_PAGE) % HUGE_PAGE;
    if (before > 0) munmap(start, before);
    if (slack > before) munmap(start + before + size, slack - before);
#ifdef MADV_HUGEPAGE
    madvise(start + before, size, MADV_HUGEPAGE);
#endif
    return start + before;
}

void free_table(void *memory, size_t bytes) {
    if (memory) munmap(memory, whole_pages(bytes));
}

int32_t processor_count() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int32_t>(std::min<long>(online, INT32_MAX)) : 1;
}

// Linux keeps a nice value for each thread, and only privilege raises its
// priority again. The weakest weight still gets a share: the thread is served
// after the others, not starved.
void lower_thread_priority() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

void platform_init() {
    std::signal(SIGPIPE, SIG_IGN);
#ifdef __GLIBC__
    // Each thread an arena of its own (the engine never runs 4096 threads): a
    // thread that the scheduler takes off its processor while it holds a shared
    // arena's lock would stop every other thread's allocations, the clock
    // keeper's among them, until it runs again (seconds, with hundreds of
    // threads on two processors).
    mallopt(M_ARENA_MAX, 4096);
    // What the search's threads take and give back at every search (blocks of
    // up to a few megabytes) stays with the process instead of being mapped and
    // unmapped each time: that takes the lock on the address space that every
    // thread's page faults need too.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}
