// The standard dialect behind Debian's polyglot, driven as an xboard client
// drives it: every move polyglot relays from the engine must be legal.

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "board/fen.h"
#include "movegen/apply_moves.h"
#include "movegen/move_list.h"
#include "protocol/dialect.h"
#include "support/child_process.h"
#include "support/programs.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

// Replays the whole game from the start position on each call, so no board has to be kept in step
// with the adapter. An empty result means the side to move is mated or stalemated.
std::vector<std::string> legal_after(const std::string &moves) {
    Position position;
    MoveStore store;
    new_game(position);
    apply_move_text(store, position, moves);
    std::vector<std::string> texts;
    for (const Move &move : generate_legal_moves(store, position, nullptr))
        texts.push_back(standard_move_text(move));
    return texts;
}

TEST(Polyglot, RelaysOnlyLegalEngineMovesToAnXboardClient) {
    REQUIRE_PROGRAM(polyglot, "polyglot");

    char folder[] = "/tmp/vaskel-polyglot-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the template must be a writable
    // array and not a pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string ini = std::string(folder) + "/vaskel.ini";
    const std::string engine = uci_engine_path();
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // adapter opens the file.
    std::ofstream(ini) << "[PolyGlot]\nEngineDir = " << engine.substr(0, engine.rfind('/'))
                       << "\nEngineCommand = " << engine << "\nBook = false\n[Engine]\n";

    {
        // The inner block ends the adapter's lifetime before its settings file and folder are
        // removed.
        ChildProcess adapter({polyglot, ini});
        adapter.send_line("xboard");
        adapter.send_line("protover 2");
        const Lines features = adapter.read_until("feature done=1");
        ASSERT_FALSE(features.empty());
        ASSERT_EQ(features.back(), "feature done=1");
        EXPECT_NE(std::find(features.begin(), features.end(), "feature myname=\"Vaskel 0.1\""),
                  features.end());

        // The engine plays White at depth 2; the client answers with its last legal move.
        adapter.send_line("new");
        adapter.send_line("sd 2");
        adapter.send_line("go");
        std::string moves;
        int relayed = 0;
        for (; relayed < 8; ++relayed) {
            SCOPED_TRACE("moves:" + moves);
            const Lines out = adapter.read_until("move ");
            ASSERT_FALSE(out.empty());
            ASSERT_EQ(out.back().rfind("move ", 0), 0u) << out.back();
            const std::string move = out.back().substr(5);
            const std::vector<std::string> legal = legal_after(moves);
            // The move is checked before it joins the list, because the next legal moves are
            // worked out from that list.
            ASSERT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << move;
            moves += " " + move;
            const std::vector<std::string> replies = legal_after(moves);
            if (replies.empty()) { // the engine has mated
                // Leaving the loop skips its increment, so the final move is counted here.
                ++relayed;
                break;
            }
            // The reply goes both into the list and to the adapter; if either were left out, the
            // two games would drift apart.
            moves += " " + replies.back();
            adapter.send_line("usermove " + replies.back());
        }
        // A game may end before eight moves, but fewer than four would test too little.
        EXPECT_GE(relayed, 4);
        adapter.send_line("quit");
        EXPECT_EQ(adapter.wait_exit(), 0);
    }
    // rmdir removes only an empty folder, so the file has to go first.
    std::remove(ini.c_str());
    rmdir(folder);
}

} // namespace
