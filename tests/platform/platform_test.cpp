// The system layer on this machine's pipes and files: counting what waits
// without taking it, telling the end of input, the clock, and table memory.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/platform.h"

namespace {

// Gives each test a fresh pipe: fds_[0] is the end the tested calls read from, fds_[1] the end
// put() writes to. A value of -1 marks an end that is closed or was never opened.
class PipeInput : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
    void TearDown() override {
        close_end(0);
        close_end(1);
    }
    // The few bytes a test writes fit into the pipe's buffer, so the write finishes even when
    // nobody is reading yet.
    void put(const std::string &text) {
        ASSERT_EQ(write(fds_[1], text.data(), static_cast<unsigned>(text.size())),
                  static_cast<int>(text.size()));
    }
    // Marking the end with -1 lets a test close the writer early and TearDown ask again without
    // closing a descriptor number twice.
    void close_end(int end) {
        if (fds_[end] >= 0) close(fds_[end]);
        fds_[end] = -1;
    }
    // Makes a single read of at most 64 bytes. The text is as long as read_input says, so it may
    // be shorter than asked, and it is "" at the end of the input.
    std::string take(size_t size) {
        char chunk[64];
        return std::string(chunk, read_input(fds_[0], chunk, std::min(size, sizeof chunk)));
    }

    int fds_[2] = {-1, -1};
};

TEST_F(PipeInput, WaitingBytesAreCountedAndLeftInPlace) {
    EXPECT_EQ(input_waiting(fds_[0]), 0);
    EXPECT_FALSE(input_ready(fds_[0]));
    put("stop\nisready\n");
    // 5 bytes of "stop\n" and 8 of "isready\n"; once the first line is taken, 8 are left.
    EXPECT_EQ(input_waiting(fds_[0]), 13);
    EXPECT_EQ(input_waiting(fds_[0]), 13); // asking takes nothing
    EXPECT_TRUE(input_ready(fds_[0]));
    EXPECT_EQ(take(5), "stop\n");
    EXPECT_EQ(input_waiting(fds_[0]), 8);
    EXPECT_EQ(take(64), "isready\n");
    EXPECT_EQ(input_waiting(fds_[0]), 0);
    EXPECT_FALSE(input_ready(fds_[0]));
}

TEST_F(PipeInput, TheEndIsReadyButHoldsNothing) {
    put("go");
    // With the only write end closed, the reader gets an end of input; with it open, the take()
    // after "go" would block.
    close_end(1);
    EXPECT_EQ(input_waiting(fds_[0]), 2);
    EXPECT_EQ(take(64), "go");
    EXPECT_EQ(input_waiting(fds_[0]), 0);
    // No bytes waiting and yet ready is how the end differs from an open, empty pipe, which gives
    // 0 and not ready.
    EXPECT_TRUE(input_ready(fds_[0])); // a read returns at once
    EXPECT_EQ(take(64), "");
    EXPECT_EQ(take(64), "");
}

TEST_F(PipeInput, AReadWaitsForTheWriter) {
    // The pipe is empty but its writer is open, so take() has to block for about 50 ms instead of
    // returning "".
    std::thread writer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        put("uci\n");
    });
    EXPECT_EQ(take(64), "uci\n");
    writer.join();
}

TEST(FileInput, WhatIsLeftOfTheFileWaits) {
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("uci\nquit\n", file);
    // The checks go through the descriptor, not stdio: the text must have reached the file, and
    // the offset must be back at its start.
    std::fflush(file);
    std::rewind(file);
    const int fd = fileno(file);
    EXPECT_EQ(input_waiting(fd), 9);
    // Nine bytes read in chunks of four come as 4, 4, 1 and then 0 at the end.
    char chunk[4];
    EXPECT_EQ(read_input(fd, chunk, sizeof chunk), 4u);
    EXPECT_EQ(input_waiting(fd), 5);
    EXPECT_TRUE(input_ready(fd));
    EXPECT_EQ(read_input(fd, chunk, sizeof chunk), 4u);
    EXPECT_EQ(read_input(fd, chunk, sizeof chunk), 1u);
    EXPECT_EQ(input_waiting(fd), 0);
    EXPECT_TRUE(input_ready(fd)); // the end of a file is at hand
    EXPECT_EQ(read_input(fd, chunk, sizeof chunk), 0u);
    std::fclose(file);
}

TEST(Clock, CountsMillisecondsOfRealTime) {
    const auto start = std::chrono::steady_clock::now();
    const uint32_t first = clock_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const uint32_t second = clock_ms();
    const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    // The unsigned difference stays right even if the 32-bit counter wraps between the two
    // readings.
    const int32_t counted = static_cast<int32_t>(second - first);
    // A coarse system tick may shift either reading a little.
    EXPECT_GE(counted, 180);
    // The upper bound follows the time really passed, since a busy machine may sleep well beyond
    // 200 ms.
    EXPECT_LE(counted, passed + 40);
}

TEST(TableMemory, IsZeroedFromACacheLineAndARefusalIsNoCrash) {
    // Below and above a huge page, whose blocks are laid out differently.
    for (const size_t bytes : {size_t{64 * 3}, size_t{3} << 20}) {
        auto *memory = static_cast<unsigned char *>(allocate_table(bytes));
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 64, 0u);
        // The OR is zero only if the first, middle and last bytes are all zero.
        EXPECT_EQ(memory[0] | memory[bytes / 2] | memory[bytes - 1], 0);
        memory[0] = 1;
        memory[bytes - 1] = 1;
        free_table(memory, bytes);
    }
    // Rounded up to a multiple of 2 MiB, this size would wrap to 0, so it also tests the size
    // arithmetic.
    EXPECT_EQ(allocate_table(SIZE_MAX - 4096), nullptr);
    EXPECT_EQ(allocate_table(0), nullptr);
    free_table(nullptr, 0);
}

} // namespace
