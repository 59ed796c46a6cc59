// The Windows input check on a console's input buffer, with key presses made by
// hand.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <string>
#include <windows.h>

#include "platform/platform.h"
#include "protocol/engine_io.h"
#include "protocol/poll.h"
#include "support/session.h"

namespace {

// A console's input buffer of this process (made when it has none), and a
// C runtime descriptor on it.
class ConsoleInput : public ::testing::Test {
  protected:
    void SetUp() override {
        AllocConsole();
        handle_ =
            CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        // Wine makes a console only for a program started at a terminal.
        if (handle_ == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console to be had";
        DWORD mode = 0;
        ASSERT_TRUE(GetConsoleMode(handle_, &mode));
        ASSERT_TRUE(SetConsoleMode(handle_, mode | ENABLE_LINE_INPUT | ENABLE_WINDOW_INPUT |
                                                ENABLE_MOUSE_INPUT));
        fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle_), _O_RDONLY);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override {
        if (fd_ >= 0) _close(fd_); // closes the handle too
    }
    // Each character as a key press and its release.
    void type(const std::string &text) {
        for (char c : text) {
            INPUT_RECORD press[2] = {};
            for (int i = 0; i < 2; ++i) {
                press[i].EventType = KEY_EVENT;
                press[i].Event.KeyEvent.bKeyDown = i == 0;
                press[i].Event.KeyEvent.wRepeatCount = 1;
                press[i].Event.KeyEvent.wVirtualKeyCode = c == '\r' ? VK_RETURN : 0;
                press[i].Event.KeyEvent.uChar.AsciiChar = c;
            }
            DWORD written = 0;
            ASSERT_TRUE(WriteConsoleInputA(handle_, press, 2, &written));
        }
    }
    DWORD pending_events() {
        DWORD events = 0;
        GetNumberOfConsoleInputEvents(handle_, &events);
        return events;
    }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    int fd_ = -1;
};

TEST_F(ConsoleInput, WaitsOnlyForACompleteLineAndReadsItPieceByPiece) {
    type("typed before the first check\r");
    EXPECT_EQ(input_waiting(fd_), 0); // the first check drops what was pending
    EXPECT_EQ(pending_events(), 0u);
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(handle_, &mode));
    EXPECT_EQ(mode & (ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT), 0u);

    INPUT_RECORD enter = {};
    enter.EventType = KEY_EVENT;
    enter.Event.KeyEvent.bKeyDown = TRUE;
    enter.Event.KeyEvent.wRepeatCount = 1;
    enter.Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
    enter.Event.KeyEvent.uChar.AsciiChar = '\r';
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputA(handle_, &enter, 1, &written));
    EXPECT_EQ(input_waiting(fd_), 0); // a single event counts as nothing, even Enter
    FlushConsoleInputBuffer(handle_);

    type("s"); // a press and a release: two events, but no line yet
    EXPECT_EQ(pending_events(), 2u);
    EXPECT_EQ(input_waiting(fd_), 0);
    EXPECT_FALSE(input_ready(fd_));

    type("top\r");
    EXPECT_GE(input_waiting(fd_), 2);
    char byte = 0;
    ASSERT_EQ(read_input(fd_, &byte, 1), 1u);
    EXPECT_EQ(byte, 's');
    // The console holds the rest of the line; it still counts as waiting.
    EXPECT_EQ(input_waiting(fd_), 1);
    char rest[16];
    const size_t got = read_input(fd_, rest, sizeof rest);
    EXPECT_EQ(std::string(rest, got), "top\r\n");
    EXPECT_EQ(input_waiting(fd_), 0);
}

TEST_F(ConsoleInput, ThePollCarriesOnWhileALineIsBeingTyped) {
    const auto engine = make_engine();
    set_input_fd(engine->input, fd_);
    input_waiting(fd_); // the first check, which drops pending events, is behind us
    const bool &stop_flag = engine->search.stop_flag;
    engine->search.deadline_ms = clock_ms() + 600000;
    type("sto");
    poll_stop(*engine); // returns without waiting for the rest of the line
    EXPECT_FALSE(stop_flag);
    type("p xyz\r");
    poll_stop(*engine);
    EXPECT_TRUE(stop_flag);
    std::string line;
    ASSERT_TRUE(read_line(engine->input, line));
    EXPECT_EQ(line, " xyz"); // the rest of the line is the command loop's
}

} // namespace
