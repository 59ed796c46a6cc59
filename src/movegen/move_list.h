#pragma once

#include <cstdint>

#include "board/move.h"
#include "movegen/move_count.h"

// A list of moves kept in one shared store that grows and shrinks with the
// search, so that no node allocates. Lists are meant to live like local
// variables: a list made later is given up before one made earlier. A list
// cannot be copied; its moves stay in place until it is given up.
class MoveList {
  public:
    MoveList() = default;
    MoveList(const MoveList &) = delete;
    MoveList &operator=(const MoveList &) = delete;
    MoveList(MoveList &&other) noexcept;
    MoveList &operator=(MoveList &&) = delete;
    ~MoveList();

    const Move *begin() const;
    const Move *end() const;
    int32_t size() const { return last_ - first_; }
    bool empty() const { return first_ == last_; }
    const Move &operator[](int32_t i) const { return *(begin() + i); }
    const Move &front() const { return *begin(); }
    const Move &back() const { return *(end() - 1); }

    // Adds a move behind the last one; only while this is the newest list.
    void push_back(const Move &move);
    // Opens an empty list at the top of the store.
    static MoveList open();
    // Takes the moves from first to last at the top of the store as a list.
    MoveList(int32_t first, int32_t last);

  private:
    int32_t first_ = 0, last_ = 0;
    bool owns_ = false;
};

// The legal moves of one piece of the position, in its generator's order,
// judged against the king of its own colour whoever is to move.
MoveList generate_piece_moves(Position &pos, const Piece *piece);

// Every legal move of the side to move in search order: captures, promotions and
// a quiet move equal to the preferred one go to the front (the last such move
// generated stands first); all other moves follow in board order.
MoveList generate_legal_moves(Position &pos, const Move *preferred);

// The same with the masks of the position already worked out.
MoveList generate_legal_moves(Position &pos, const PositionBits &pb, const Move *preferred);

// Only the moves of generate_legal_moves(pos, nullptr) that take a piece, in the
// same order.
MoveList generate_captures(Position &pos, const PositionBits &pb);

// The same with both sides' attacks already found (see evaluate).
MoveList generate_captures(Position &pos, const PositionBits &pb, const SideAttacks attacks[2]);

// Every legal move of the side to move in generation order, with no ordering.
MoveList generate_unordered_moves(Position &pos, const PositionBits &pb);

// Where the masks cannot be trusted, the generators play each move on pos and
// take it back.
