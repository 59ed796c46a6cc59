// The standard dialect's Debug Log File: every line in and out, time-stamped,
// appended to a file, the lines the poll takes during a search among them.

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <regex>

#include "protocol/dialect.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

// A file of this test's own in the temporary directory, gone before and after.
class LogFile {
  public:
    LogFile()
        : path_(testing::TempDir() + "vaskel_debug_log_" + std::to_string(std::random_device{}()) +
                ".log") {
        std::remove(path_.c_str());
    }
    ~LogFile() { std::remove(path_.c_str()); }
    const std::string &path() const { return path_; }

    // Each line as "in  TEXT" or "out TEXT"; the time stamps must be well formed
    // and never go back.
    Lines entries() const {
        std::ifstream in(path_);
        const std::regex stamped(
            "([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}) ((in  |out ).*)");
        Lines entries;
        std::string line, last_time;
        while (std::getline(in, line)) {
            std::smatch match;
            EXPECT_TRUE(std::regex_match(line, match, stamped)) << line;
            EXPECT_GE(match[1].str(), last_time) << line;
            last_time = match[1];
            entries.push_back(match[2]);
        }
        return entries;
    }

  private:
    std::string path_;
};

std::unique_ptr<Engine> standard_engine() {
    auto engine = make_engine(standard_dialect);
    engine->dialect->start(*engine);
    return engine;
}

// The log without the search's info lines, whose number varies.
Lines without_info(const Lines &entries) {
    Lines kept;
    for (const std::string &entry : entries)
        if (entry.rfind("out info ", 0) != 0) kept.push_back(entry);
    return kept;
}

} // namespace

TEST(DebugLog, EveryLineInAndOutUntilTheOptionIsEmptied) {
    LogFile log;
    const auto engine = standard_engine();
    const std::string on = "setoption name Debug Log File value " + log.path();
    // "isready" and "stop" are taken by the poll during the search, "d" after it.
    const Lines session = run_session(*engine, std::vector<PacedLine>{{0, on},
                                                                      {0, "isready"},
                                                                      {0, "position startpos"},
                                                                      {0, "go infinite"},
                                                                      {100, "isready"},
                                                                      {100, "stop"},
                                                                      {0, "d"},
                                                                      {0, "setoption name Debug "
                                                                          "Log File value"},
                                                                      {0, "isready"}});
    ASSERT_FALSE(session.empty());
    EXPECT_EQ(session.back(), "readyok");
    const Lines expected = {"in  isready",
                            "out readyok",
                            "in  position startpos",
                            "in  go infinite",
                            "in  isready",
                            "out readyok",
                            "in  stop",
                            "out " + session[session.size() - 11], // the bestmove line
                            "in  d",
                            "out rnbqkbnr",
                            "out pppppppp",
                            "out ........",
                            "out ........",
                            "out ........",
                            "out ........",
                            "out PPPPPPPP",
                            "out RNBQKBNR",
                            "out Fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "in  setoption name Debug Log File value"};
    EXPECT_EQ(session[session.size() - 11].rfind("bestmove ", 0), 0u);
    const Lines entries = log.entries();
    EXPECT_EQ(without_info(entries), expected);
    // Every info line written is in the log, in its place.
    size_t info_lines = 0;
    for (const std::string &line : session)
        info_lines += line.rfind("info ", 0) == 0;
    EXPECT_GT(info_lines, 0u);
    EXPECT_EQ(entries.size(), expected.size() + info_lines);

    // A new session appends; a GUI's "<empty>" ends the log too.
    run_session(*standard_engine(), on + "\nisready\nsetoption name Debug Log File value "
                                         "<empty>\nisready\n");
    Lines appended = expected;
    appended.insert(appended.end(), {"in  isready", "out readyok",
                                     "in  setoption name Debug Log File value <empty>"});
    EXPECT_EQ(without_info(log.entries()), appended);
}

TEST(DebugLog, AFileThatCannotBeWrittenIsNamedAndTheLogGoesOn) {
    LogFile log;
    const auto engine = standard_engine();
    const std::string wrong = "/no-such-folder-of-vaskel/debug.log";
    const Lines session =
        run_session(*engine, "setoption name Debug Log File value " + wrong + "\nisready\n" +
                                 "setoption name Debug Log File value " + log.path() + "\n" +
                                 "setoption name Debug Log File value " + wrong + "\nisready\n");
    ASSERT_EQ(session.size(), 4u);
    for (size_t i : {0, 2}) {
        const std::string refusal = "info string Debug Log File: cannot write to " + wrong + ": ";
        EXPECT_EQ(session[i].rfind(refusal, 0), 0u) << session[i];
        EXPECT_GT(session[i].size(), refusal.size());
    }
    EXPECT_EQ(session[1], "readyok");
    EXPECT_EQ(session[3], "readyok");
    EXPECT_EQ(log.entries(), (Lines{"in  setoption name Debug Log File value " + wrong,
                                    "out " + session[2], "in  isready", "out readyok"}));
}
