/*
 * Checks how live move lists share the room of a MoveStore: a new list starts where the one before
 * it ends, room returns when lists are destroyed, and two stores do not overlap. Pointer
 * comparisons on begin() and end() show where a list lies, while move texts show whether its
 * contents survived.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move.h"
#include "board/piece.h"
#include "movegen/move_list.h"

namespace {

using Texts = std::vector<std::string>;

Texts texts(const MoveList &list) {
    Texts out;
    for (const Move &move : list)
        out.push_back(move_to_text(move));
    return out;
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
        // Both lists must be alive here: the second can start at the end of the first only while
        // the first still holds its room.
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
    // Wrapping the lists in optional lets reset() end the older one first; plain locals would be
    // destroyed newest first.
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
        // The ranges are half-open, so they are disjoint when one ends at or before the start of
        // the other.
        EXPECT_TRUE(theirs.end() <= mine.begin() || theirs.begin() >= mine.end());
    }
    EXPECT_EQ(texts(mine), before);
}

TEST(MoveStore, AFullStoreRefusesAndIsWholeAgainOnceTheListIsGivenUp) {
    Position position;
    new_game(position);
    MoveStore store;
    // The temporary list is gone after this statement, so only its address is kept, for comparison
    // and not for reading.
    const Move *bottom = generate_legal_moves(store, position, nullptr).begin();
    {
        MoveList list = MoveList::open(store);
        const Move move{};
        // The bound of 16777216 pushes only stops the loop if no push throws. After the throw the
        // list still exists, and its room comes back when the block closes.
        EXPECT_THROW(for (int32_t i = 0; i < (1 << 24); ++i) list.push_back(move),
                     std::length_error);
    }
    const MoveList after = generate_legal_moves(store, position, nullptr);
    EXPECT_EQ(after.begin(), bottom);
    EXPECT_EQ(after.size(), 20);
}

} // namespace
