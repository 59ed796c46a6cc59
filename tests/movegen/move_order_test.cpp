#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move.h"
#include "board/piece.h"
#include "movegen/apply_moves.h"
#include "movegen/move_list.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

using Texts = std::vector<std::string>;

Texts texts(const MoveList &list) {
    Texts out;
    for (const Move &move : list)
        out.push_back(move_to_text(move));
    return out;
}

Texts legal_moves(Position &position, const Move *preferred = nullptr) {
    MoveStore store;
    return texts(generate_legal_moves(store, position, preferred));
}

// A preferred move as the search would hold it: built against the current position.
Move preferred(const Position &position, const std::string &word) {
    return move_from_text(position, word);
}

const Texts start_order = {"a2-a3", "a2-a4", "b2-b3", "b2-b4", "b1-a3", "b1-c3", "c2-c3",
                           "c2-c4", "d2-d3", "d2-d4", "e2-e3", "e2-e4", "f2-f3", "f2-f4",
                           "g2-g3", "g2-g4", "g1-f3", "g1-h3", "h2-h3", "h2-h4"};

} // namespace

TEST(MoveOrder, StartPositionInBoardOrder) {
    Position position;
    new_game(position);
    EXPECT_EQ(legal_moves(position), start_order);

    Texts with_e4 = {"e2-e4"};
    for (const std::string &m : start_order)
        if (m != "e2-e4") with_e4.push_back(m);
    const Move e4 = preferred(position, "e2e4");
    EXPECT_EQ(legal_moves(position, &e4), with_e4);

    // A preferred move that matches nothing changes nothing.
    const Move none{};
    EXPECT_EQ(legal_moves(position, &none), start_order);
    const Move e5 = preferred(position, "e7e5");
    EXPECT_EQ(legal_moves(position, &e5), start_order);
}

TEST(MoveOrder, PromotionsAndCapturesLeadLastGeneratedFirst) {
    Position position;
    // The advance is generated before the capture of the knight, each as queen, rook, bishop,
    // knight.
    load_fen(position, "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(legal_moves(position),
              (Texts{"a7-b8N", "a7-b8B", "a7-b8R", "a7-b8Q", "a7-a8N", "a7-a8B", "a7-a8R", "a7-a8Q",
                     "e1-d2", "e1-d1", "e1-e2", "e1-f2", "e1-f1"}));
}

TEST(MoveOrder, PreferredQuietMoveJoinsTheFrontWhereItWasGenerated) {
    Position position;
    // The knight on c3 generates a4, a2, xb5, b1, xd5, d1, e4, e2; the king then d2, e2, xf2,
    // f1 (d1 is covered by the knight on f2).
    load_fen(position, "4k3/8/8/1p1p4/8/2N5/5n2/4K3 w - - 0 1");
    const Texts plain = {"e1-f2", "c3-d5", "c3-b5", "c3-a4", "c3-a2", "c3-b1",
                         "c3-d1", "c3-e4", "c3-e2", "e1-d2", "e1-e2", "e1-f1"};
    EXPECT_EQ(legal_moves(position), plain);

    // Generated after both knight captures and before the king's capture.
    const Move d1 = preferred(position, "c3d1");
    EXPECT_EQ(legal_moves(position, &d1),
              (Texts{"e1-f2", "c3-d1", "c3-d5", "c3-b5", "c3-a4", "c3-a2", "c3-b1", "c3-e4",
                     "c3-e2", "e1-d2", "e1-e2", "e1-f1"}));
    // Generated before every capture: it stands behind all of them.
    const Move a4 = preferred(position, "c3a4");
    EXPECT_EQ(legal_moves(position, &a4),
              (Texts{"e1-f2", "c3-d5", "c3-b5", "c3-a4", "c3-a2", "c3-b1", "c3-d1", "c3-e4",
                     "c3-e2", "e1-d2", "e1-e2", "e1-f1"}));
    // The last quiet move of all goes to the very front.
    const Move f1 = preferred(position, "e1f1");
    EXPECT_EQ(legal_moves(position, &f1),
              (Texts{"e1-f1", "e1-f2", "c3-d5", "c3-b5", "c3-a4", "c3-a2", "c3-b1", "c3-d1",
                     "c3-e4", "c3-e2", "e1-d2", "e1-e2"}));
    // A preferred capture stays where captures go.
    const Move b5 = preferred(position, "c3b5");
    EXPECT_EQ(legal_moves(position, &b5), plain);
}

TEST(MoveOrder, EnPassantCountsAsACapture) {
    Position position;
    MoveStore store;
    load_fen(position, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const MoveList list = generate_legal_moves(store, position, nullptr);
    EXPECT_EQ(texts(list), (Texts{"e5-d6", "e5-e6", "e1-d2", "e1-d1", "e1-e2", "e1-f2", "e1-f1"}));
    ASSERT_FALSE(list.empty());
    EXPECT_TRUE(list.front().is_en_passant);
    EXPECT_EQ(list.front().captured, piece_on(position, "d5"));
}

TEST(MoveOrder, EnPassantOnlyOntoAnEmptyTarget) {
    Position position;
    MoveStore store;
    // The target square holds a knight: taking it is an ordinary capture, the pawn beside stays.
    load_fen(position, "4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1");
    const MoveList list = generate_legal_moves(store, position, nullptr);
    EXPECT_EQ(texts(list), (Texts{"e5-d6", "e5-e6", "e1-d2", "e1-d1", "e1-e2", "e1-f2", "e1-f1"}));
    ASSERT_FALSE(list.empty());
    EXPECT_FALSE(list.front().is_en_passant);
    EXPECT_EQ(list.front().captured, piece_on(position, "d6"));

    // A target square that holds an own piece is no step at all.
    load_fen(position, "4k3/8/3N4/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(texts(generate_piece_moves(store, position, piece_on(position, "e5"))),
              Texts{"e5-e6"});
}

TEST(MoveOrder, OnlyTheSideToMoveContributes) {
    Position position;
    MoveStore store;
    new_game(position);
    apply_move_text(store, position, "e2e4");
    // White's d2 and f2 pawns could step onto the en passant target, but Black is to move.
    EXPECT_EQ(legal_moves(position),
              (Texts{"a7-a6", "a7-a5", "b8-a6", "b8-c6", "b7-b6", "b7-b5", "c7-c6",
                     "c7-c5", "d7-d6", "d7-d5", "e7-e6", "e7-e5", "f7-f6", "f7-f5",
                     "g8-f6", "g8-h6", "g7-g6", "g7-g5", "h7-h6", "h7-h5"}));
}

TEST(MoveOrder, APawnOfTheSideNotToMoveStepsOntoTheEnPassantTarget) {
    Position position;
    MoveStore store;
    new_game(position);
    apply_move_text(store, position, "e2e4");
    EXPECT_EQ(texts(generate_piece_moves(store, position, piece_on(position, "d2"))),
              (Texts{"d2-d3", "d2-d4", "d2-e3"}));
    const MoveList f2 = generate_piece_moves(store, position, piece_on(position, "f2"));
    EXPECT_EQ(texts(f2), (Texts{"f2-f3", "f2-f4", "f2-e3"}));
    ASSERT_EQ(f2.size(), 3u);
    // Nothing stands behind e3 to be taken.
    EXPECT_TRUE(f2.back().is_en_passant);
    EXPECT_EQ(f2.back().captured, nullptr);
}

TEST(MoveOrder, EachPieceListsItsMovesInItsGeneratorsOrder) {
    Position position;
    MoveStore store;
    struct Case {
        const char *fen, *square;
        Texts moves;
    };
    const Case cases[] = {
        {"4k3/8/8/8/3N4/8/8/4K3 w - - 0 1",
         "d4",
         {"d4-b5", "d4-b3", "d4-c6", "d4-c2", "d4-e6", "d4-e2", "d4-f5", "d4-f3"}},
        // The box around the king, then castling queen side before king side.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
         "e1",
         {"e1-d2", "e1-d1", "e1-e2", "e1-f2", "e1-f1", "e1-c1", "e1-g1"}},
        // The side not to move is asked too.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
         "e8",
         {"e8-d8", "e8-d7", "e8-e7", "e8-f8", "e8-f7", "e8-c8", "e8-g8"}},
        {"7k/8/8/8/1p1R2P1/8/8/K7 w - - 0 1",
         "d4",
         {"d4-e4", "d4-f4", "d4-c4", "d4-b4", "d4-d3", "d4-d2", "d4-d1", "d4-d5", "d4-d6", "d4-d7",
          "d4-d8"}},
        {"8/7k/8/8/3B4/8/8/K7 w - - 0 1",
         "d4",
         {"d4-e3", "d4-f2", "d4-g1", "d4-e5", "d4-f6", "d4-g7", "d4-h8", "d4-c3", "d4-b2", "d4-c5",
          "d4-b6", "d4-a7"}},
        {"8/7k/8/8/1p1Q2P1/8/8/K7 w - - 0 1",
         "d4",
         {"d4-e4", "d4-f4", "d4-c4", "d4-b4", "d4-d3", "d4-d2", "d4-d1", "d4-d5",
          "d4-d6", "d4-d7", "d4-d8", "d4-e3", "d4-f2", "d4-g1", "d4-e5", "d4-f6",
          "d4-g7", "d4-h8", "d4-c3", "d4-b2", "d4-c5", "d4-b6", "d4-a7"}},
        {"4k3/8/8/8/8/3p1p2/4P3/4K3 w - - 0 1", "e2", {"e2-e3", "e2-e4", "e2-d3", "e2-f3"}},
        {"4k3/4p3/3P1P2/8/8/8/8/4K3 b - - 0 1", "e7", {"e7-e6", "e7-e5", "e7-d6", "e7-f6"}},
        // A piece two squares ahead leaves the single step; one directly ahead leaves nothing.
        {"4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", "e2", {"e2-e3"}},
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2", {}},
        // The double step only from the start rank.
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", "e3", {"e3-e4"}},
        // Promotions come queen, rook, bishop, knight, for the advance and for the capture.
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1",
         "b2",
         {"b2-b1Q", "b2-b1R", "b2-b1B", "b2-b1N", "b2-a1Q", "b2-a1R", "b2-a1B", "b2-a1N"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        load_fen(position, c.fen);
        ASSERT_NE(piece_on(position, c.square), nullptr);
        EXPECT_EQ(texts(generate_piece_moves(store, position, piece_on(position, c.square))),
                  c.moves);
    }
}

TEST(MoveOrder, UnknownPieceCodesHaveNoMoves) {
    Position position;
    MoveStore store;
    load_fen(position, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    for (PieceCode code : {WHITE, WHITE | 7, BLACK | 7, PAWN, PAWN | WHITE | BLACK}) {
        SCOPED_TRACE(code);
        const Piece stray{code, 3, 4, 1};
        EXPECT_TRUE(generate_piece_moves(store, position, &stray).empty());
    }
}

const char *const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TEST(MoveStore, ListsGiveTheirRoomBackAndEarlierListsStayWhole) {
    Position position;
    new_game(position);
    MoveStore store;
    const MoveList first = generate_legal_moves(store, position, nullptr);
    const Texts start = texts(first);
    ASSERT_EQ(start.size(), 20u);
    {
        Position other;
        load_fen(other, KIWIPETE);
        const MoveList second = generate_legal_moves(store, other, nullptr);
        EXPECT_EQ(second.begin(), first.end());
        EXPECT_EQ(second.size(), 48);
    }
    // The room the second list gave back is the next list's.
    const MoveList third = generate_legal_moves(store, position, nullptr);
    EXPECT_EQ(third.begin(), first.end());
    EXPECT_EQ(texts(first), start);

    // Given up out of order: the newer list keeps its moves, and once no list is
    // left the whole store is free again.
    MoveStore other_store;
    std::optional<MoveList> older(generate_legal_moves(other_store, position, nullptr));
    const Move *bottom = older->begin();
    std::optional<MoveList> newer(generate_legal_moves(other_store, position, nullptr));
    older.reset();
    EXPECT_EQ(texts(*newer), start);
    newer.reset();
    EXPECT_EQ(generate_legal_moves(other_store, position, nullptr).begin(), bottom);
}

TEST(MoveStore, TwoStoresShareNothing) {
    Position position;
    new_game(position);
    MoveStore classic, strong;
    const MoveList mine = generate_legal_moves(classic, position, nullptr);
    const Texts before = texts(mine);
    Position other;
    load_fen(other, KIWIPETE);
    for (int i = 0; i < 3; ++i) {
        const MoveList theirs = generate_legal_moves(strong, other, nullptr);
        EXPECT_TRUE(theirs.end() <= mine.begin() || theirs.begin() >= mine.end());
    }
    EXPECT_EQ(texts(mine), before);
}

TEST(MoveStore, AFullStoreRefusesAndIsWholeAgainOnceTheListIsGivenUp) {
    Position position;
    new_game(position);
    MoveStore store;
    const Move *bottom = generate_legal_moves(store, position, nullptr).begin();
    {
        MoveList list = MoveList::open(store);
        const Move move{};
        EXPECT_THROW(for (int32_t i = 0; i < (1 << 24); ++i) list.push_back(move),
                     std::length_error);
    }
    const MoveList after = generate_legal_moves(store, position, nullptr);
    EXPECT_EQ(after.begin(), bottom);
    EXPECT_EQ(after.size(), 20);
}
