// The strong search's move order and the statistics behind it: every move once,
// in stages; staging the table's move changes nothing; history stays bounded
// and the journal takes writes back and forth.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "eval/piece_values.h"
#include "movegen/legality.h"
#include "movegen/move_list.h"
#include "protocol/dialect.h"
#include "search/exchange.h"
#include "search/move_code.h"
#include "search/move_picker.h"

namespace {

// What one complete run of a picker produced. The vectors run in parallel: index i in both is the
// same move.
struct Picked {
    std::vector<std::string> order;
    std::vector<int32_t> victims; // the value taken, 0 for none
    bool tried_match;             // tried(i) gave the moves handed out before the last
};

// Runs one picker until it has no more moves. The table's move is always passed as a code; with
// `stage` set it is also passed as a ready Move, so two calls that differ only in `stage` must
// give the same order. Staging needs a `table_move` that is legal in `pos`.
Picked pick_all(Position &pos, MovePicker::Kind kind, uint16_t table_move, bool stage,
                const uint16_t killers[2], const SearchHistory &history) {
    MoveStore store;
    PositionBits pb;
    analyse_position(pos, pb, false);
    // Declared outside the `if`, so the pointer handed to the picker stays valid for the whole
    // loop below.
    Move staged{};
    if (stage) {
        EXPECT_TRUE(find_legal_move(pos, pb, code_from(table_move), code_to(table_move),
                                    code_promotion(table_move), staged));
    }
    std::vector<ScoredMove> room(PICKER_MOST_MOVES);
    OrderingHints hints;
    hints.history = &history;
    hints.killers = killers;
    MovePicker picker(store, pos, pb, kind, room.data(), table_move, hints,
                      stage ? &staged : nullptr);
    Picked out{};
    std::vector<Move> moves;
    // A null pointer ends the run. Each move is copied, so nothing here depends on how long the
    // picker's pointer stays valid.
    while (const Move *move = picker.next()) {
        moves.push_back(*move);
        out.order.push_back(standard_move_text(*move));
        out.victims.push_back(move->captured ? strong_piece_value[type_of(move->captured->code)]
                                             : 0);
    }
    // Read after next() has returned null, so the count must include the last move too. Checking
    // the count first also keeps the index in the loop inside `out.order`.
    out.tried_match = picker.tried_count() == static_cast<int32_t>(moves.size());
    for (int32_t i = 0; i < picker.tried_count() && out.tried_match; ++i)
        out.tried_match = standard_move_text(picker.tried(i)) == out.order[static_cast<size_t>(i)];
    return out;
}

// Turns move text into a code. An unknown text fails the test without ending it and returns 0, the
// code the tests also pass for "no move".
uint16_t code_of(Position &pos, const std::string &text) {
    MoveStore store;
    for (const Move &move : generate_legal_moves(store, pos, nullptr))
        if (standard_move_text(move) == text) return encode_move(move);
    ADD_FAILURE() << "no move " << text;
    return 0;
}

// The stage a move belongs in: 0 the table's, 1 captures that do not lose
// material and queen promotions, 2 killers, 3 other quiet moves, 4 captures that
// lose material, 5 underpromotions.
int32_t stage_of(Position &pos, const Move &move, uint16_t table_move, const uint16_t killers[2]) {
    const uint16_t code = encode_move(move);
    // The order of these checks matters. The table's move may itself be a capture, such as e2a6 in
    // the second case, and must still count as stage 0. Captures are tested before promotions, so
    // an underpromotion that takes something, such as b7a8n, is placed by its exchange value and
    // not in stage 5.
    if (code == table_move) return 0;
    if (move.captured) return static_exchange(pos, move) >= 0 ? 1 : 4;
    if (move.is_promotion) return type_of(move.promotion) == QUEEN ? 1 : 5;
    if (code == killers[0] || code == killers[1]) return 2;
    return 3;
}

} // namespace

TEST(MovePicker, EveryMoveOnceInStagesAndStagingChangesNothing) {
    const struct {
        const char *fen, *table, *killer;
    } cases[] = {
        {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "f3g5", "d2d3"},
        // The table's move a capture; captures that win, trade and lose.
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "e2a6", "a2a3"},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "a1b1", "e1g1"},
        // Promotions, with and without a capture, and a queen to take.
        {"r3k3/1P6/8/3q4/4P3/2N5/8/4K3 w - - 0 1", "c3b5", "e1f2"},
        // In check.
        {"4k3/8/8/8/1b6/8/8/R3K3 w Q - 0 1", "e1e2", "e1f2"},
        // Black to move: the pawn that takes is taken back.
        {"rnbqkbnr/ppp2ppp/8/3pp3/4P3/5Q2/PPPP1PPP/RNB1KBNR b KQkq - 1 3", "d5e4", "g8f6"},
    };
    const auto history = std::make_unique<SearchHistory>();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.table);
        Position pos;
        load_fen(pos, c.fen);
        const uint16_t table = code_of(pos, c.table);
        // Only one killer is given; the other slot holds 0, for none.
        const uint16_t killers[2] = {code_of(pos, c.killer), 0};
        const Picked plain = pick_all(pos, MovePicker::Kind::ALL, table, false, killers, *history);
        const Picked staged = pick_all(pos, MovePicker::Kind::ALL, table, true, killers, *history);
        EXPECT_EQ(staged.order, plain.order);

        MoveStore store;
        std::vector<std::string> legal;
        std::vector<Move> legal_moves;
        for (const Move &move : generate_legal_moves(store, pos, nullptr)) {
            legal.push_back(standard_move_text(move));
            legal_moves.push_back(move);
        }
        // Comparing sorted copies catches a missing move as well as one handed out twice.
        // `plain.order` itself stays unsorted for the stage checks below.
        std::vector<std::string> sorted = plain.order;
        std::sort(sorted.begin(), sorted.end());
        std::sort(legal.begin(), legal.end());
        EXPECT_EQ(sorted, legal);
        ASSERT_FALSE(plain.order.empty());
        EXPECT_EQ(plain.order.front(), c.table);
        EXPECT_TRUE(plain.tried_match);
        EXPECT_TRUE(staged.tried_match);

        // Stages never go back, and the captures that do not lose take the
        // most valuable victim first.
        int32_t last_stage = 0, last_victim = 1 << 20;
        for (size_t i = 0; i < plain.order.size(); ++i) {
            // Picked keeps only text, so the full Move that stage_of needs is looked up among the
            // legal moves.
            const Move &move =
                *std::find_if(legal_moves.begin(), legal_moves.end(), [&](const Move &m) {
                    return standard_move_text(m) == plain.order[i];
                });
            const int32_t stage = stage_of(pos, move, table, killers);
            EXPECT_GE(stage, last_stage) << plain.order[i];
            // A queen promotion without a capture shares stage 1 but has no victim, so it is
            // skipped and leaves `last_victim` alone. If such a promotion comes first, the start
            // value of 1048576 lets the first capture pass.
            if (stage == 1 && move.captured) {
                if (last_stage == 1) {
                    EXPECT_LE(plain.victims[i], last_victim) << plain.order[i];
                }
                last_victim = plain.victims[i];
            }
            last_stage = stage;
        }
    }
}

TEST(MovePicker, CapturesAloneAndHistoryOrdersQuietMoves) {
    Position pos;
    load_fen(pos, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const auto history = std::make_unique<SearchHistory>();
    const uint16_t no_killers[2] = {0, 0};
    // This kind hands out losing captures too, so the expected list takes every legal capture
    // whatever its exchange value.
    const Picked captures =
        pick_all(pos, MovePicker::Kind::CAPTURES, 0, false, no_killers, *history);
    std::vector<std::string> expected;
    long holding = 0; // captures that do not lose material
    MoveStore store;
    for (const Move &move : generate_legal_moves(store, pos, nullptr))
        if (move.captured) {
            expected.push_back(standard_move_text(move));
            holding += static_exchange(pos, move) >= 0 ? 1 : 0;
        }
    std::vector<std::string> got = captures.order;
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);

    // A quiet move that keeps cutting nodes off comes before its peers; one that
    // keeps failing, after them.
    StatJournal journal;
    // Reading a score takes const rows and adjusting one takes writable rows, hence two arrays of
    // nulls.
    const int16_t *const no_rows[2] = {nullptr, nullptr};
    int16_t *const rows[2] = {nullptr, nullptr};
    const uint16_t good = code_of(pos, "a2a4"), bad = code_of(pos, "g2g4");
    // Both moves get the same nudge 50 times, one up and one down. No span is open, so the journal
    // keeps none of these writes.
    for (int32_t i = 0; i < 50; ++i) {
        history->adjust_quiet(journal, 0, code_from(good), code_to(good), 0, rows,
                              history_bonus(10));
        history->adjust_quiet(journal, 0, code_from(bad), code_to(bad), 0, rows,
                              -history_bonus(10));
    }
    EXPECT_GT(history->quiet_score(0, code_from(good), code_to(good), 0, no_rows), 0);
    const Picked all = pick_all(pos, MovePicker::Kind::ALL, 0, false, no_killers, *history);
    // Gives the index of a move, or the size of the order if the text is absent.
    const auto at = [&](const char *text) {
        return std::find(all.order.begin(), all.order.end(), text) - all.order.begin();
    };
    // With no table move, killers or promotions here, quiet moves start right after the captures
    // that hold. Those are d5e6, e2a6 and g2h3, so a2a4 belongs at index 3.
    EXPECT_EQ(at("a2a4"), holding);
    // h1f1 and a1b1 were never adjusted, so they stand for the untrained peers.
    EXPECT_GT(at("g2g4"), at("h1f1"));
    EXPECT_GT(at("g2g4"), at("a1b1"));
}

// With no history, the knight a pawn attacks moves away before any other
// quiet move, and the bishop's step into a pawn's reach comes last of all.
TEST(MovePicker, MenInDangerMoveFirstAndNoneStepsIntoDanger) {
    Position pos;
    load_fen(pos, "4k3/8/8/2pp4/4N3/8/8/B3K3 w - - 0 1");
    const auto history = std::make_unique<SearchHistory>();
    const uint16_t no_killers[2] = {0, 0};
    const Picked all = pick_all(pos, MovePicker::Kind::ALL, 0, false, no_killers, *history);
    ASSERT_GE(all.order.size(), 9u);
    EXPECT_EQ(all.order[0], "e4c5"); // the one capture
    for (size_t i = 1; i <= 7; ++i)
        EXPECT_EQ(all.order[i].substr(0, 2), "e4") << all.order[i];
    EXPECT_EQ(all.order.back(), "a1d4");
}

TEST(History, StaysBoundedAndTheJournalTakesWritesBackAndForth) {
    int32_t score = 0;
    for (int32_t i = 0; i < 1000; ++i) {
        score = nudged(score, history_bonus(40));
        ASSERT_LE(score, HISTORY_LIMIT);
    }
    // The bound alone would also hold for a score that never moved; this demands that it gets
    // close to the limit.
    EXPECT_GT(score, HISTORY_LIMIT * 9 / 10);
    for (int32_t i = 0; i < 1000; ++i) {
        score = nudged(score, -history_bonus(40));
        ASSERT_GE(score, -HISTORY_LIMIT);
    }
    EXPECT_LT(score, -HISTORY_LIMIT * 9 / 10);

    StatJournal journal;
    int32_t wide = 1;
    int16_t narrow = 2;
    {
        // `wide` is written in both spans, so two old values must be kept: 1 under 10, and 10
        // under 30. Looking past the inner span shows 10 and 2; leaving it brings back 30 and 20.
        // Looking past the outer one undoes the inner writes as well, down to 1 and 2, until its
        // scope ends.
        StatJournal::Span outer(journal, true);
        journal.write(wide, 10);
        {
            StatJournal::Span inner(journal, true);
            journal.write(narrow, int16_t{20});
            journal.write(wide, 30);
            inner.look_past();
            EXPECT_EQ(wide, 10);
            EXPECT_EQ(narrow, 2);
        }
        EXPECT_EQ(wide, 30);
        EXPECT_EQ(narrow, 20);
        outer.look_past();
        EXPECT_EQ(wide, 1);
        EXPECT_EQ(narrow, 2);
    }
    EXPECT_EQ(wide, 30);
    EXPECT_EQ(narrow, 20);
    // Without a span, writes are not kept: looking past nothing changes nothing.
    journal.write(wide, 40);
    // Opened after the write of 40, so this span has nothing to undo.
    StatJournal::Span idle(journal, true);
    idle.look_past();
    EXPECT_EQ(wide, 40);
}

TEST(History, CorrectionLearnsTheGapWithinItsLimitAndOnlyWithPawns) {
    const auto history = std::make_unique<SearchHistory>();
    Position pos;
    load_fen(pos, "4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1");
    // The gap is 30 and is approached step by step, hence many rounds and a tolerance of 1.
    for (int32_t i = 0; i < 200; ++i)
        history->learn_correction(pos, 0, 30, 20);
    EXPECT_NEAR(history->correction_of(pos), 30, 1);
    for (int32_t i = 0; i < 200; ++i)
        history->learn_correction(pos, 0, -500, 20);
    EXPECT_NEAR(history->correction_of(pos), -64, 1);
    // The tolerance above would accept -65; this line rules out passing the limit of -64, although
    // the gap taught is -500.
    EXPECT_GE(history->correction_of(pos), -64);
    // The other side to move has its own entry.
    load_fen(pos, "4k3/pp6/8/8/8/8/PP6/4K3 b - - 0 1");
    // The pawns are the same as in the trained position, so only the side to move can account for
    // the 0.
    EXPECT_EQ(history->correction_of(pos), 0);
    load_fen(pos, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(history->correction_of(pos), 0);
}
