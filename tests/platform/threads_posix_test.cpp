// The system layer's view of threads on Linux: the processors the process is
// bound to, and a priority lowered for one thread alone.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "platform/platform.h"

namespace {

int nice_of_this_thread() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

} // namespace

// Bound to one processor (as by taskset), the count is 1 however many the machine has.
TEST(Processors, AreThoseTheProcessIsBoundTo) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(processor_count(), CPU_COUNT(&all));
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    std::thread bound([first] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        EXPECT_EQ(processor_count(), 1);
    });
    bound.join();
}

// The thread that asks runs behind the others; the thread that started it keeps its priority.
TEST(ThreadPriority, IsLoweredForTheCallingThreadAlone) {
    const int before = nice_of_this_thread();
    if (before >= 19) GTEST_SKIP() << "the tests already run at the lowest priority";
    int helper = before;
    std::thread lowered([&helper] {
        lower_thread_priority();
        helper = nice_of_this_thread();
    });
    lowered.join();
    EXPECT_EQ(helper, 19);
    EXPECT_EQ(nice_of_this_thread(), before);
}
