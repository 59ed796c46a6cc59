/*
 * Checks the command loop from two sides: scripts run inside the test process, whose whole output
 * is compared line by line, and the real binary driven through pipes, where the exit code and the
 * end of input count too.
 */
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/session.h"

using Lines = std::vector<std::string>;

// "stop" without a search gives no answer, while an empty line is reported as an unknown, empty
// word.
TEST(CommandLoop, HandshakeAndUnknownWords) {
    EXPECT_EQ(run_session("uci\n  isready  \nisready now\nISREADY\nxyzzy 1 2\n\nstop\n"),
              (Lines{"id name Vaskel", "id author Quillworth", "uciok", "readyok", "readyok",
                     "unknown command: ISREADY", "unknown command: xyzzy", "unknown command: "}));
}

TEST(CommandLoop, BinaryEndsOnQuitAndAtEndOfInput) {
    {
        // A captured piece is still freed on the way out (the sanitizer build checks).
        ChildProcess engine({engine_path()});
        engine.send_line("position startpos moves e2e4 d7d5 e4d5");
        // Waiting for "readyok" makes sure the capture has been played before the engine is told
        // to quit.
        engine.send_line("isready");
        EXPECT_EQ(engine.read_line(), "readyok");
        engine.send_line("quit now");
        EXPECT_EQ(engine.wait_exit(), 0);
    }
    {
        ChildProcess engine({engine_path()});
        // No newline follows: a last line cut off by the end of input must still be answered.
        engine.send("isready");
        engine.close_input();
        EXPECT_EQ(engine.read_all(), Lines{"readyok"});
        EXPECT_EQ(engine.wait_exit(), 0);
    }
}
