// The standard dialect through node-uci, a UCI client library for node.js.
// It runs where node is installed; tools/setup installs the library beside the
// script that drives it.

#include <gtest/gtest.h>
#include <regex>

#include <unistd.h>

#include "board/fen.h"
#include "movegen/apply_moves.h"
#include "movegen/move_list.h"
#include "protocol/dialect.h"
#include "support/child_process.h"
#include "support/programs.h"
#include "support/session.h"

namespace {

// The driver is looked for beside this source file, not in the working directory. The path in
// __FILE__ must contain a '/', or rfind gives npos and the whole file name is kept as the folder.
std::string script_folder() {
    const std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/node_uci";
}

TEST(NodeUci, AClientLibraryReadsTheHandshakeOptionsInfoLinesAndBestmove) {
    const std::string node = find_program("node");
    if (node.empty()) GTEST_SKIP() << "node is not installed";
    const std::string folder = script_folder();
    if (access((folder + "/node_modules/node-uci").c_str(), F_OK) != 0) {
        if (programs_required()) FAIL() << "node-uci is not installed in " << folder;
        GTEST_SKIP() << "node-uci is not installed (tools/setup test installs it)";
    }
    ChildProcess client({node, folder + "/drive.js", uci_engine_path()});
    const std::vector<std::string> out = client.read_all(30000);
    EXPECT_EQ(client.wait_exit(), 0);
    // The driver reports everything as one line of JSON; out[0] is read only after this holds.
    ASSERT_EQ(out.size(), 1u);
    const std::string &json = out[0];
    EXPECT_NE(json.find("\"name\":\"Vaskel 0.1\""), std::string::npos) << json;
    // The names are matched as one run between both brackets, so a missing, added or reordered
    // option fails. A new option needs its place here.
    const std::string options =
        "\"options\":[\"Ponder\",\"Move Overhead\",\"Search\",\"Hash\",\"Threads\",\"Clear "
        "Hash\",\"MultiPV\",\"UCI_Chess960\",\"UCI_LimitStrength\",\"UCI_Elo\","
        "\"UCI_ShowWDL\",\"Debug Log File\""
#ifdef VASKEL_TABLEBASES
        ",\"SyzygyPath\",\"SyzygyProbeDepth\",\"Syzygy50MoveRule\",\"SyzygyProbeLimit\""
#endif
        "]";
    EXPECT_NE(json.find(options), std::string::npos) << json;
    EXPECT_NE(json.find("\"depths\":[1,2,3,4]"), std::string::npos) << json;
    // Accepts one digit from 4 up or two digits, so 4 and 12 match and 3 does not.
    EXPECT_TRUE(std::regex_search(json, std::regex("\"seldepth\":([4-9]|\\d\\d)"))) << json;

    std::smatch best;
    // The character class has no bracket, so "(none)" cannot match and stops the test here.
    ASSERT_TRUE(std::regex_search(json, best, std::regex("\"bestmove\":\"([a-h1-8qrbn]+)\"")));
    // The move must be legal after e2e4 e7e5, with the legal moves written in the same notation.
    Position position;
    MoveStore store;
    new_game(position);
    apply_move_text(store, position, "e2e4 e7e5");
    std::vector<std::string> legal;
    for (const Move &move : generate_legal_moves(store, position, nullptr))
        legal.push_back(standard_move_text(move));
    EXPECT_NE(std::find(legal.begin(), legal.end(), best[1].str()), legal.end()) << json;
}

} // namespace
