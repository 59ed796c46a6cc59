/*
 * Draws random endgame positions and checks that the table probes give the same result and DTZ as
 * the external fathom program. Each position is written as a FEN, which goes both to the probes
 * and to a child process whose printed tags are parsed for the comparison. The loaded tables are
 * state shared by the whole process, so a test loads what it needs first and unloads it at its
 * end. Without VASKEL_TABLEBASES only the last test is compiled, and it expects loading to find
 * nothing.
 */
#include "search/tablebases.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <regex>
#include <string>

#include "board/fen.h"
#include "movegen/attack.h"
#include "movegen/move_list.h"
#include "support/programs.h"

namespace {

#ifdef VASKEL_TABLEBASES

// The tables copied beside the tests (syzygy/README.md).
std::string table_folder() {
    // The folder is found from this source's path as it was compiled, so the source tree must
    // still be there when the test runs.
    const std::string file = __FILE__;
    return file.substr(0, file.find_last_of("/\\")) + "/syzygy";
}

// The men of the tables the folder holds, one table each: the first side White.
const char *const materials[] = {"KQvK",  "KRvK",  "KPvK",  "KBNvK", "KQvKR",
                                 "KRvKP", "KRvKR", "KRvKB", "KRvKN"};

// A random legal board of the material, either side to move and either side
// holding the first half, with no castling or en passant.
std::string random_fen(std::mt19937 &random, const std::string &material) {
    // Any clash throws the whole board away and draws a new one, until a legal position comes out.
    while (true) {
        std::array<char, 64> squares;
        squares.fill('.');
        const bool swapped = random() % 2;
        // The colour turns over at the 'v'. With swapped set, "KQvK" gives Black the king and
        // queen and White the bare king.
        bool white = !swapped;
        bool placed = true;
        for (const char man : material) {
            if (man == 'v') {
                white = swapped;
                continue;
            }
            const int square = static_cast<int>(random() % 64);
            // Row 0 is the eighth rank, as in a FEN, so rows 0 and 7 are the two ranks where no
            // pawn can stand.
            const int row = square / 8;
            if (squares[static_cast<size_t>(square)] != '.' ||
                (man == 'P' && (row == 0 || row == 7))) {
                placed = false;
                break;
            }
            squares[static_cast<size_t>(square)] = white ? man : static_cast<char>(man - 'A' + 'a');
        }
        if (!placed) continue;
        std::string fen;
        // Runs of empty squares become digits: "..K....." is written "2K5". The run left at the
        // end of a row has to be flushed separately.
        for (int row = 0; row < 8; ++row) {
            int empty = 0;
            for (int file = 0; file < 8; ++file) {
                const char c = squares[static_cast<size_t>(row * 8 + file)];
                if (c == '.') {
                    ++empty;
                    continue;
                }
                if (empty) fen += std::to_string(empty);
                empty = 0;
                fen += c;
            }
            if (empty) fen += std::to_string(empty);
            if (row < 7) fen += '/';
        }
        const bool white_to_move = random() % 2;
        fen += white_to_move ? " w - - 0 1" : " b - - 0 1";
        Position pos;
        load_fen(pos, fen);
        // The side not to move must not stand in check (kings side by side included).
        if (!in_check(pos.board, white_to_move ? BLACK : WHITE)) return fen;
    }
}

// What the fathom command line says of a FEN: its result and DTZ, or nothing
// when it cannot probe it.
struct OracleAnswer {
    bool probed = false;
    std::string wdl;
    int32_t dtz = 0;
};

OracleAnswer ask_oracle(const std::string &program, const std::string &fen) {
    // The FEN contains spaces, so quotes keep it one argument.
    const std::string command =
        program + " --path=" + table_folder() + " \"" + fen + "\" 2>/dev/null";
    // If popen fails the pointer is null: nothing is read, pclose is not called and the answer
    // stays unprobed.
    const std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer;
    // A line longer than the buffer arrives in pieces, which are joined here before the search.
    while (pipe && fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()))
        out += buffer.data();
    OracleAnswer answer;
    std::smatch wdl, dtz;
    // Both tags must be found, or the answer counts as not probed. The DTZ is matched as bare
    // digits, so it carries no sign.
    if (std::regex_search(out, wdl, std::regex("\\[WDL \"([A-Za-z]+)\"\\]")) &&
        std::regex_search(out, dtz, std::regex("\\[DTZ \"([0-9]+)\"\\]"))) {
        answer.probed = true;
        answer.wdl = wdl[1];
        answer.dtz = std::stoi(dtz[1]);
    }
    return answer;
}

// The command line's name of a result.
std::string oracle_name(TableResult result) {
    switch (result) {
    case TableResult::LOSS:
        return "Loss";
    case TableResult::BLESSED_LOSS:
        return "BlessedLoss";
    case TableResult::DRAW:
        return "Draw";
    case TableResult::CURSED_WIN:
        return "CursedWin";
    case TableResult::WIN:
        break;
    }
    return "Win";
}

TEST(Tablebases, LoadsTheFolderAndCountsItsTables) {
    const TablebaseLoad load = load_tablebases(table_folder());
    // These counts follow the folder's contents and change when tables are added or removed.
    EXPECT_EQ(load.files, 22);
    EXPECT_EQ(load.most_men, 4);
    EXPECT_TRUE(load.missing_folders.empty());
    EXPECT_EQ(tablebase_men(), 4);

    // A folder that does not exist, alone or beside the good one.
    const TablebaseLoad missing = load_tablebases("/no/such/folder");
    EXPECT_EQ(missing.files, 0);
    EXPECT_EQ(missing.missing_folders, std::vector<std::string>{"/no/such/folder"});
    EXPECT_EQ(tablebase_men(), 4) << "a path without tables keeps those loaded";
    // The missing folder comes first, so the loader has to go on past it to find the tables.
    const std::string both =
        std::string("/no/such/folder") + TABLEBASE_PATH_SEPARATOR + table_folder();
    const TablebaseLoad partly = load_tablebases(both);
    EXPECT_EQ(partly.files, 22);
    EXPECT_EQ(partly.missing_folders.size(), 1u);

    // Unlike the missing folder above, this call drops the loaded tables.
    EXPECT_EQ(load_tablebases("").most_men, 0);
    EXPECT_EQ(tablebase_men(), 0);
    TableResult result;
    Position pos;
    // King and rook against king is a material the folder holds, so the probe can fail only
    // because nothing is loaded.
    load_fen(pos, "8/8/8/8/8/8/2k5/K1R5 b - - 0 1");
    EXPECT_FALSE(probe_wdl(pos, result)) << "nothing loaded";
}

TEST(Tablebases, ProbesAgreeWithTheFathomCommandLine) {
    REQUIRE_PROGRAM(fathom, "fathom");
    ASSERT_EQ(load_tablebases(table_folder()).most_men, 4);
    // A fixed seed, used through plain remainders instead of library distributions, gives the same
    // positions on every platform.
    std::mt19937 random(2027);
    int32_t positions = 0, dtz_compared = 0, neither = 0, mated = 0;
    MoveStore store;
    // 40 rounds over nine materials make 360 positions, each with its own run of the program.
    for (int32_t round = 0; round < 40; ++round)
        for (const char *material : materials) {
            const std::string fen = random_fen(random, material);
            SCOPED_TRACE(fen);
            Position pos;
            load_fen(pos, fen);
            const OracleAnswer oracle = ask_oracle(fathom, fen);
            TableResult wdl, root;
            int32_t dtz = 0;
            // The result must be found for every position drawn; only the DTZ probe may fail.
            ASSERT_TRUE(probe_wdl(pos, wdl));
            const bool has_dtz = probe_dtz(pos, 0, root, dtz);
            ++positions;
            // The command line probes the DTZ tables; where they fail both fail.
            EXPECT_EQ(has_dtz, oracle.probed);
            if (!oracle.probed) {
                ++neither;
                continue;
            }
            // Counted before the mate check, so mates are part of this number.
            ++dtz_compared;
            // The command line calls the side to move's mate a win, at DTZ 0.
            if (generate_legal_moves(store, pos, nullptr).empty() &&
                in_check(pos.board, pos.side_to_move)) {
                ++mated;
                EXPECT_EQ(wdl, TableResult::LOSS);
                EXPECT_EQ(root, TableResult::LOSS);
                EXPECT_EQ(oracle.wdl, "Win");
                EXPECT_EQ(oracle.dtz, 0);
                continue;
            }
            EXPECT_EQ(oracle_name(wdl), oracle.wdl);
            EXPECT_EQ(oracle_name(root), oracle.wdl);
            EXPECT_EQ(dtz, oracle.dtz);
        }
    std::printf("%d positions, %d with DTZ compared (%d mates among them), %d that neither could "
                "probe\n",
                positions, dtz_compared, mated, neither);
    // Keeps the test from passing with little compared: of 360 positions at least 181 need a DTZ
    // from the program.
    EXPECT_GT(dtz_compared, positions / 2);
    load_tablebases("");
}

#endif

// Compiled in every build, so the choice to skip is made at run time.
TEST(Tablebases, WithoutTheLibraryNothingLoads) {
    if (tablebases_built()) GTEST_SKIP() << "this build reads tables";
    EXPECT_EQ(load_tablebases("/tmp").most_men, 0);
    EXPECT_EQ(tablebase_men(), 0);
}

} // namespace
