// The search's poll for "stop" and the deadline, first against a pipe in
// process, then a running engine interrupted by hand.

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "platform/platform.h"
#include "protocol/engine_io.h"
#include "protocol/poll.h"
#include "support/child_process.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

class PollStop : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe(fds_), 0);
        set_input_fd(engine_->input, fds_[0]);
        deadline_ms = clock_ms() + 600000;
    }
    void TearDown() override {
        close(fds_[0]);
        close_writer();
    }
    void write_text(const std::string &text) {
        ASSERT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void close_writer() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }
    // Bytes the engine has taken from the pipe but not yet used.
    std::string buffered() const { return engine_->input.buffer.substr(engine_->input.pos); }
    int32_t left_in_pipe() const { return input_waiting(fds_[0]); }

    const std::unique_ptr<Engine> engine_ = make_engine();
    bool &stop_flag = engine_->search.stop_flag;
    uint32_t &deadline_ms = engine_->search.deadline_ms;
    int fds_[2] = {-1, -1};
};

TEST_F(PollStop, AWordIsTakenOnlyOnceComplete) {
    poll_stop(*engine_); // nothing waits: returns at once
    EXPECT_FALSE(stop_flag);

    write_text("sto");
    poll_stop(*engine_);
    EXPECT_FALSE(stop_flag);
    EXPECT_EQ(buffered(), "sto");

    write_text("p\n");
    poll_stop(*engine_);
    EXPECT_TRUE(stop_flag);
    EXPECT_EQ(buffered(), "\n"); // the line end is left for the command loop
    EXPECT_EQ(left_in_pipe(), 0);
}

TEST_F(PollStop, OnlyTheWordAndItsEndingBlankLeaveThePipe) {
    write_text("  stop xyz\nisready\n");
    poll_stop(*engine_);
    EXPECT_TRUE(stop_flag);
    EXPECT_EQ(buffered(), " ");
    EXPECT_EQ(left_in_pipe(), 12); // "xyz\nisready\n"
    std::string line;
    ASSERT_TRUE(read_line(engine_->input, line));
    EXPECT_EQ(line, " xyz"); // answered as an unknown command xyz after the search
    ASSERT_TRUE(read_line(engine_->input, line));
    EXPECT_EQ(line, "isready");
}

TEST_F(PollStop, OtherWordsAreDroppedAndBlanksAloneTakeNothing) {
    write_text("isready\n");
    poll_stop(*engine_);
    EXPECT_FALSE(stop_flag);
    EXPECT_EQ(buffered(), "\n");

    write_text(" \t\n");
    poll_stop(*engine_);
    EXPECT_FALSE(stop_flag);

    write_text("quit\nstopper\nstop\n");
    for (int i = 0; i < 3; ++i)
        poll_stop(*engine_);
    EXPECT_TRUE(stop_flag);
    EXPECT_EQ(buffered(), "\n");
    EXPECT_EQ(left_in_pipe(), 0);
}

TEST_F(PollStop, TextAlreadyBufferedByTheCommandLoopIsNotWaiting) {
    write_text("go\nisready\ngo\nstop\n");
    std::string line;
    ASSERT_TRUE(read_line(engine_->input, line)); // takes the whole write into the buffer
    EXPECT_EQ(line, "go");
    ASSERT_EQ(left_in_pipe(), 0);
    poll_stop(*engine_);
    EXPECT_FALSE(stop_flag); // this "stop" belongs to the second "go"
    EXPECT_EQ(buffered(), "isready\ngo\nstop\n");
}

TEST_F(PollStop, AStopReadAheadBeforeAnyGoLineEndsTheSearchAtItsFirstPoll) {
    write_text("go infinite\nisready\n \tstop xyz\nstop\n");
    std::string line;
    ASSERT_TRUE(read_line(engine_->input, line));
    poll_stop(*engine_);
    EXPECT_TRUE(stop_flag);
    // The word and the blanks before it on its line are taken; the rest waits.
    EXPECT_EQ(buffered(), "isready\n xyz\nstop\n");

    // Only the first poll after a line read looks there.
    stop_flag = false;
    poll_stop(*engine_);
    EXPECT_FALSE(stop_flag);
}

TEST_F(PollStop, TheRestOfALineBegunInTheReadAheadIsNoWordForThePoll) {
    write_text("go infinite\nsto");
    std::string line;
    ASSERT_TRUE(read_line(engine_->input, line));
    poll_stop(*engine_); // "sto" may still grow into another word
    EXPECT_FALSE(stop_flag);
    write_text("pper\nstop\n");
    poll_stop(*engine_); // finishes the read-ahead line, then takes the new "stop"
    EXPECT_TRUE(stop_flag);
    EXPECT_EQ(buffered(), "stopper\n\n");
}

TEST_F(PollStop, NothingIsReadOnceTheFlagIsSet) {
    stop_flag = true;
    write_text("stop\n");
    poll_stop(*engine_);
    EXPECT_TRUE(stop_flag);
    EXPECT_EQ(buffered(), "");
    EXPECT_EQ(left_in_pipe(), 5);
}

TEST_F(PollStop, PassedDeadlineSetsTheFlagWithoutReading) {
    write_text("isready\n");
    deadline_ms = clock_ms() - 1;
    poll_stop(*engine_);
    EXPECT_TRUE(stop_flag);
    EXPECT_EQ(left_in_pipe(), 8);

    stop_flag = false;
    deadline_ms = clock_ms() - 300000;
    poll_stop(*engine_);
    EXPECT_TRUE(stop_flag);
    EXPECT_EQ(left_in_pipe(), 8);
}

TEST_F(PollStop, DeadlineTestIsTheSignedDifferenceSoTheClockMayWrap) {
    // Up to half the 32-bit range ahead is the future, even where adding it to the
    // clock wraps past zero; further ahead than that reads as the past.
    for (uint32_t ahead : {100000u, 0x7fff0000u}) {
        deadline_ms = clock_ms() + ahead;
        poll_stop(*engine_);
        EXPECT_FALSE(stop_flag) << ahead;
    }
    deadline_ms = clock_ms() + 0x90000000u;
    poll_stop(*engine_);
    EXPECT_TRUE(stop_flag);
}

TEST_F(PollStop, OnePollPullsABoundedAmountSoTheDeadlineIsStillChecked) {
    write_text(std::string(10000, ' ') + "stop\n");
    poll_stop(*engine_);
    EXPECT_FALSE(stop_flag);
    EXPECT_GT(left_in_pipe(), 4);
    for (int i = 0; i < 10 && !stop_flag; ++i)
        poll_stop(*engine_);
    EXPECT_TRUE(stop_flag);
    EXPECT_EQ(left_in_pipe(), 0);
}

TEST_F(PollStop, WhatThePollKeepsIsBoundedAndALongWordNeverTurnsIntoStop) {
    // More line ends than the poll keeps, then a long word that ends in "stop":
    // the buffer stays small, and the shortened word is still not "stop".
    auto drain = [&] {
        for (int i = 0; i < 100 && left_in_pipe() > 0; ++i)
            poll_stop(*engine_);
    };
    for (int i = 0; i < 4; ++i) {
        write_text(std::string(50000, '\n'));
        drain();
    }
    for (int i = 0; i < 2; ++i) {
        write_text(std::string(50000, 'x'));
        drain();
    }
    write_text("stop\n");
    drain();
    EXPECT_FALSE(stop_flag);
    EXPECT_LE(buffered().size(), 1u);
    write_text("stop\n");
    drain();
    EXPECT_TRUE(stop_flag);
}

TEST_F(PollStop, StopAtTheEndOfInputIsComplete) {
    // A word followed by the end of input is complete, so a last "stop" without
    // a line end still ends the search.
    write_text("stop");
    close_writer();
    for (int i = 0; i < 3 && !stop_flag; ++i)
        poll_stop(*engine_);
    EXPECT_TRUE(stop_flag);
}

// --- A running engine ---------------------------------------------------------

constexpr int READ_MS = 15000;

// Starts an endless search from the start position and waits for its first report.
void start_endless_search(ChildProcess &engine, Lines &seen) {
    engine.send_line("position startpos");
    engine.send_line("go infinite");
    seen = engine.read_until("info depth", READ_MS);
    ASSERT_FALSE(seen.empty());
    ASSERT_EQ(seen.back().rfind("info depth", 0), 0u);
}

// Reads up to "bestmove" and checks that it is the last completed iteration's
// first pv move, with only progress lines of the interrupted iteration between.
void finish_search(ChildProcess &engine, Lines &seen) {
    for (const std::string &line : engine.read_until("bestmove", READ_MS))
        seen.push_back(line);
    ASSERT_EQ(seen.back().rfind("bestmove ", 0), 0u) << "no bestmove";
    size_t last_report = 0;
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i].rfind("info depth ", 0) == 0) last_report = i;
    const std::string &report = seen[last_report];
    std::string head = report.substr(report.find(" pv  ") + 5);
    head = head.substr(0, head.find(' '));
    EXPECT_EQ(seen.back(), "bestmove " + head);
    // At depth 4 and more the interrupted root moves are numbered 1, 2, ... and
    // each is followed by its rate.
    int number = 0;
    for (size_t i = last_report + 1; i + 1 < seen.size(); i += 2) {
        ++number;
        EXPECT_NE(seen[i].find(" currmovenumber " + std::to_string(number)), std::string::npos)
            << seen[i];
        ASSERT_LT(i + 1, seen.size() - 1);
        EXPECT_EQ(seen[i + 1].rfind("info nps ", 0), 0u) << seen[i + 1];
    }
    for (const std::string &line : seen)
        EXPECT_NE(line, "readyok");
}

TEST(StopDuringSearch, EndsWithTheLastCompletedIterationsMoveAndLeavesTheRestOfTheLine) {
    struct Case {
        const char *sent; // in one write, during the search
        const char *rest; // what the command loop then reads as a command line
    };
    const Case cases[] = {
        // The line end behind "stop" is read as an empty command line.
        {"stop\n", ""},
        {"stop xyz\n", "xyz"},
        // A command in the same write ahead of "stop" is dropped.
        {"isready\nstop\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sent);
        ChildProcess engine({engine_path()});
        Lines seen;
        start_endless_search(engine, seen);
        engine.send(c.sent);
        finish_search(engine, seen);
        engine.send_line("isready");
        EXPECT_EQ(engine.read_line(READ_MS), std::string("unknown command: ") + c.rest);
        EXPECT_EQ(engine.read_line(READ_MS), "readyok");
    }
}

TEST(StopDuringSearch, OtherCommandsAreDroppedAndTheSearchGoesOn) {
    ChildProcess engine({engine_path()});
    Lines seen;
    start_endless_search(engine, seen);
    engine.send_line("isready");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.send_line("quit");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.send_line("stop");
    finish_search(engine, seen);
    // Each word took the blanks in front of it; one line end is left.
    engine.send_line("isready");
    EXPECT_EQ(engine.read_line(READ_MS), "unknown command: ");
    EXPECT_EQ(engine.read_line(READ_MS), "readyok");
    engine.send_line("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(StopDuringSearch, CommandsSentWithTheGoLineWaitForTheSearchToEnd) {
    // Far more than one read's worth of commands behind the "go" line: none of them
    // is taken by the search's poll, all are answered after "bestmove".
    constexpr int COMMANDS = 1500;
    std::string script = "position startpos\ngo depth 3\n";
    for (int i = 0; i < COMMANDS; ++i)
        script += "isready\n";
    ChildProcess engine({engine_path()});
    engine.send(script);
    const Lines search = engine.read_until("bestmove", READ_MS);
    ASSERT_FALSE(search.empty());
    EXPECT_EQ(search.back(), "bestmove e2-e3");
    engine.close_input();
    const Lines after = engine.read_all(READ_MS);
    EXPECT_EQ(after, Lines(COMMANDS, "readyok"));
}

TEST(StopDuringSearch, StopIsSeenPastCommandsAlreadyReadAhead) {
    // "isready" came with the "go" line and waits for the command loop; the "stop"
    // sent later still ends the search at once.
    ChildProcess engine({engine_path()});
    engine.send("position startpos\ngo infinite\nisready\n");
    Lines seen = engine.read_until("info depth", READ_MS);
    ASSERT_FALSE(seen.empty());
    ASSERT_EQ(seen.back().rfind("info depth", 0), 0u);
    engine.send_line("stop");
    finish_search(engine, seen);
    EXPECT_EQ(engine.read_line(READ_MS), "readyok");
    EXPECT_EQ(engine.read_line(READ_MS), "unknown command: ");
}

} // namespace
