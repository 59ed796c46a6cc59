// The Windows engine started through Windows pipes answers a script exactly as
// the Linux build does, apart from the clock's figures.

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

#include "support/child_process.h"

namespace {

using Lines = std::vector<std::string>;

std::string file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Elapsed times and rates depend on the machine.
Lines masked(Lines lines) {
    static const std::regex fields(" time -?[0-9]+ nps -?[0-9]+");
    static const std::regex rate("^(info nps |nodes per sec: ).*$");
    for (std::string &line : lines)
        line = std::regex_replace(std::regex_replace(line, fields, " time T nps R"), rate, "$1R");
    return lines;
}

Lines lines_of(const std::string &text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(WindowsEngine, AnswersAScriptAsTheLinuxBuildDoes) {
    const std::string script = file_text(VASKEL_SCRIPT);
    ASSERT_FALSE(script.empty()) << VASKEL_SCRIPT;
    const std::string linux_output = file_text(VASKEL_LINUX_OUTPUT);
    ASSERT_FALSE(linux_output.empty())
        << VASKEL_LINUX_OUTPUT << " is missing: `make windows-test` writes it with the Linux build";
    const Lines expected = masked(lines_of(linux_output));
    ASSERT_GT(expected.size(), 50u);
    const Lines answer = masked(run_engine_script(script));
    // The first line that differs tells more than two long lists.
    size_t same = 0;
    while (same < answer.size() && same < expected.size() && answer[same] == expected[same])
        ++same;
    EXPECT_EQ(same, expected.size()) << "line " << same + 1 << " differs";
    EXPECT_EQ(answer.size(), expected.size());
    if (same < answer.size() && same < expected.size()) {
        EXPECT_EQ(answer[same], expected[same]);
    }
}

} // namespace
