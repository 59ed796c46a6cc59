#pragma once

// The position a GUI means by a "position" line of the standard dialect, set up by
// the fuzzer itself: the moves are matched against the plain move generator
// (tests/oracle/plain.h), so that the engine's set-up and the moves it answers
// with are held to what the GUI asked for, not to what the engine made of it.

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/text_stream.h"
#include "oracle/plain.h"
#include "support/board_state.h"

// "e2e4", "e7e8q": the two squares and the promotion, as a GUI writes a move; a
// Chess960 castling names the rook's square.
inline std::string gui_move_text(const Move &move) {
    std::string text =
        square_to_text(move.from_file, move.from_rank) + square_to_text(move.to_file, move.to_rank);
    if (move.is_promotion) text += " pnbrqk"[type_of(move.promotion)];
    return text;
}

// The plain generator's legal moves, as text, in order.
inline std::vector<std::string> legal_move_texts(Position &pos) {
    std::vector<std::string> texts;
    for (const Move &move : plain_legal_moves(pos, nullptr))
        texts.push_back(gui_move_text(move));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The legal move a word names, if any: the squares in lower case, the promotion
// letter in either.
inline bool find_named_move(Position &pos, std::string word, Move &found) {
    if (word.size() == 5)
        word[4] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[4])));
    for (const Move &move : plain_legal_moves(pos, nullptr))
        if (gui_move_text(move) == word) {
            found = move;
            return true;
        }
    return false;
}

// A "position" line split into its parts.
struct PositionLine {
    std::string setup;               // the word behind "position"
    std::vector<std::string> fields; // the words between it and "moves"
    std::vector<std::string> moves;  // the words behind "moves"
};

inline PositionLine read_position_line(const std::string &line) {
    TextStream in(line);
    PositionLine parts;
    std::string word;
    bool moves_follow = false;
    in.read_word(word);
    in.read_word(parts.setup);
    while (in.read_word(word)) {
        if (!moves_follow && word == "moves")
            moves_follow = true;
        else
            (moves_follow ? parts.moves : parts.fields).push_back(word);
    }
    return parts;
}

// Eight ranks of eight squares, each a piece letter or a run of empty ones.
inline bool plain_placement(const std::string &placement) {
    int32_t ranks = 1, squares = 0;
    for (char c : placement) {
        if (c == '/') {
            if (squares != 8) return false;
            ++ranks;
            squares = 0;
        } else if (c >= '1' && c <= '8') {
            squares += c - '0';
        } else if (std::string("PNBRQKpnbrqk").find(c) != std::string::npos) {
            ++squares;
        } else {
            return false;
        }
        if (squares > 8) return false;
    }
    return ranks == 8 && squares == 8;
}

// How a FEN's fields read.
enum class FenForm {
    PLAIN,      // as a GUI writes one: every field readable in one way only
    UNREADABLE, // no placement of eight ranks of eight squares, or no side w or b
    OTHER,      // the rest, which the engine may read or refuse as its rules say
};

inline FenForm fen_form(const std::vector<std::string> &fields) {
    if (fields.size() < 2 || !plain_placement(fields[0]) || (fields[1] != "w" && fields[1] != "b"))
        return FenForm::UNREADABLE;
    if (fields.size() > 6) return FenForm::OTHER;
    const auto made_of = [](const std::string &word, const std::string &letters) {
        return !word.empty() && word.find_first_not_of(letters) == std::string::npos;
    };
    if (fields.size() > 2 && fields[2] != "-" && !made_of(fields[2], "KQkqABCDEFGHabcdefgh"))
        return FenForm::OTHER;
    if (fields.size() > 3 && fields[3] != "-" &&
        !(fields[3].size() == 2 && made_of(fields[3].substr(0, 1), "abcdefgh") &&
          made_of(fields[3].substr(1), "12345678")))
        return FenForm::OTHER;
    for (size_t i = 4; i < fields.size(); ++i)
        if (!made_of(fields[i], "0123456789")) return FenForm::OTHER;
    return FenForm::PLAIN;
}

// Whether the en-passant square can be the one a pawn of the side not to move has
// just stepped past: it and the pawn's start square empty, the pawn beyond it.
inline bool possible_en_passant(const Position &pos) {
    const bool white = pos.side_to_move == WHITE;
    // Rank index 0 is the eighth rank.
    const int32_t target = white ? 2 : 5, start = white ? 1 : 6, pawn = white ? 3 : 4;
    const int32_t file = pos.ep_file;
    if (file < 0 || file > 7 || pos.ep_rank != target) return false;
    const Piece *stepped = pos.board.squares[file][pawn];
    return !pos.board.squares[file][target] && !pos.board.squares[file][start] && stepped &&
           stepped->code == ((white ? BLACK : WHITE) | PAWN);
}

// Sets up what a "position startpos" line, or a "position fen" line of a plain
// FEN, describes, and plays its moves up to the first word that names no legal
// one. Anything else it leaves to the engine: false.
inline bool set_up_described(Position &pos, const PositionLine &line, bool chess960) {
    if (line.setup == "startpos" && line.fields.empty()) {
        new_game(pos, chess960);
    } else if (line.setup == "fen" && fen_form(line.fields) == FenForm::PLAIN) {
        std::string fen;
        for (const std::string &field : line.fields)
            fen += field + " ";
        load_fen(pos, fen, chess960);
        if (!possible_en_passant(pos)) pos.ep_file = pos.ep_rank = -1;
    } else {
        return false;
    }
    Move move;
    for (const std::string &word : line.moves) {
        if (!find_named_move(pos, word, move)) break;
        make_move(pos, move);
    }
    return true;
}

// What a search needs of a position: the men, the side to move and the legal moves.
inline std::string position_summary(Position &pos) {
    std::string text = placement_of(pos.board) + (pos.side_to_move == WHITE ? " w" : " b") + ":";
    for (const std::string &move : legal_move_texts(pos))
        text += " " + move;
    return text;
}
