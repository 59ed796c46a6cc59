#include "search/tablebases.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "board/zobrist.h"
#include "movegen/bitboard.h"

namespace {

std::atomic<uint64_t> hits{0};

} // namespace

uint64_t tablebase_hits() {
    return hits.load(std::memory_order_relaxed);
}

void reset_tablebase_hits() {
    hits.store(0, std::memory_order_relaxed);
}

void count_tablebase_hit() {
    hits.fetch_add(1, std::memory_order_relaxed);
}

#ifdef VASKEL_TABLEBASES

#include <tbprobe.h>

namespace {

// The library keeps the size of the tables it last loaded after an empty path.
int32_t men_loaded = 0;

// One probe at a time: probes from several threads at once crashed the engine
// now and then (a null read inside the library) while tables were being read.
std::mutex probe_mutex;

// The library numbers squares a1 = 0, b1 = 1, ..., h8 = 63; the board numbers
// them 8 * file + row, row 0 being the eighth rank.
unsigned table_square(int32_t file, int32_t row) {
    return static_cast<unsigned>(8 * (7 - row) + file);
}

uint64_t table_mask(Bitboard squares) {
    uint64_t mask = 0;
    while (squares) {
        const int32_t square = lowest_square(squares);
        squares &= squares - 1;
        mask |= uint64_t{1} << table_square(file_of(square), rank_of(square));
    }
    return mask;
}

// The board as the library's masks.
struct TableBoard {
    uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
    unsigned ep;
    bool white_to_move;
};

TableBoard table_board(const Position &pos) {
    const BoardBits &bits = pos.board.bits;
    TableBoard t;
    t.white = table_mask(bits.colour[0]);
    t.black = table_mask(bits.colour[1]);
    t.kings = table_mask(bits.type[KING]);
    t.queens = table_mask(bits.type[QUEEN]);
    t.rooks = table_mask(bits.type[ROOK]);
    t.bishops = table_mask(bits.type[BISHOP]);
    t.knights = table_mask(bits.type[KNIGHT]);
    t.pawns = table_mask(bits.type[PAWN]);
    t.ep = on_board(pos.ep_file, pos.ep_rank) ? table_square(pos.ep_file, pos.ep_rank) : 0;
    t.white_to_move = pos.side_to_move == WHITE;
    return t;
}

TableResult result_of(unsigned wdl) {
    return static_cast<TableResult>(static_cast<int32_t>(wdl) - 2);
}

// A file the library would read: K...vK... with a WDL or DTZ suffix, and of a
// size a table can have (a multiple of 64 bytes and 16 more).
bool table_file(const std::filesystem::directory_entry &entry) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if (ext != ".rtbw" && ext != ".rtbz") return false;
    if (name.size() < 8 || name[0] != 'K') return false;
    std::error_code error;
    const uintmax_t size = entry.file_size(error);
    return !error && size % 64 == 16 && name.find('v') != std::string::npos;
}

} // namespace

bool tablebases_built() {
    return true;
}

TablebaseLoad load_tablebases(const std::string &path) {
    TablebaseLoad load;
    std::string folder;
    for (size_t at = 0; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != TABLEBASE_PATH_SEPARATOR) {
            folder += path[at];
            continue;
        }
        if (folder.empty()) continue;
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            load.missing_folders.push_back(folder);
        } else {
            for (const auto &entry : std::filesystem::directory_iterator(folder, error))
                if (table_file(entry)) ++load.files;
        }
        folder.clear();
    }
    if (load.files == 0 && !path.empty()) {
        load.most_men = tablebase_men();
        return load;
    }
    const std::lock_guard<std::mutex> lock(probe_mutex);
    tb_init(path.c_str());
    // The library says on standard output which files it could not use
    // ("info string Incomplete tablebase file ..."): those lines go out now.
    std::fflush(stdout);
    men_loaded = path.empty() ? 0 : static_cast<int32_t>(TB_LARGEST);
    load.most_men = tablebase_men();
    return load;
}

int32_t tablebase_men() {
    return men_loaded;
}

bool within_tables(const Position &pos) {
    const BoardBits &bits = pos.board.bits;
    return bits.odd_pieces == 0 && popcount(bits.occupied) <= tablebase_men() &&
           castling_rights(pos.board) == 0;
}

bool probe_wdl(const Position &pos, TableResult &result) {
    if (!within_tables(pos)) return false;
    const TableBoard t = table_board(pos);
    const std::lock_guard<std::mutex> lock(probe_mutex);
    const unsigned wdl = tb_probe_wdl(t.white, t.black, t.kings, t.queens, t.rooks, t.bishops,
                                      t.knights, t.pawns, 0, 0, t.ep, t.white_to_move);
    if (wdl == TB_RESULT_FAILED) return false;
    result = result_of(wdl);
    return true;
}

bool probe_dtz(const Position &pos, int32_t fifty, TableResult &result, int32_t &dtz) {
    if (!within_tables(pos)) return false;
    const TableBoard t = table_board(pos);
    const std::lock_guard<std::mutex> lock(probe_mutex);
    const unsigned found =
        tb_probe_root(t.white, t.black, t.kings, t.queens, t.rooks, t.bishops, t.knights, t.pawns,
                      static_cast<unsigned>(fifty), 0, t.ep, t.white_to_move, nullptr);
    if (found == TB_RESULT_FAILED) return false;
    // The library calls the side to move's mate a win.
    result = found == TB_RESULT_CHECKMATE ? TableResult::LOSS : result_of(TB_GET_WDL(found));
    dtz = static_cast<int32_t>(TB_GET_DTZ(found));
    return true;
}

bool rank_root_moves(const Position &pos, int32_t fifty, bool repeated, bool fifty_rule,
                     std::vector<TableRootMove> &moves) {
    moves.clear();
    if (!within_tables(pos)) return false;
    const TableBoard t = table_board(pos);
    // Large: it holds a line for every move.
    const auto ranked = std::make_unique<TbRootMoves>();
    const unsigned rule50 = static_cast<unsigned>(fifty);
    const std::lock_guard<std::mutex> lock(probe_mutex);
    int found = tb_probe_root_dtz(t.white, t.black, t.kings, t.queens, t.rooks, t.bishops,
                                  t.knights, t.pawns, rule50, 0, t.ep, t.white_to_move, repeated,
                                  fifty_rule, ranked.get());
    if (!found)
        found =
            tb_probe_root_wdl(t.white, t.black, t.kings, t.queens, t.rooks, t.bishops, t.knights,
                              t.pawns, rule50, 0, t.ep, t.white_to_move, fifty_rule, ranked.get());
    if (!found) return false;
    static constexpr PieceCode promotions[] = {0, QUEEN, ROOK, BISHOP, KNIGHT};
    for (unsigned i = 0; i < ranked->size; ++i) {
        const TbRootMove &m = ranked->moves[i];
        const unsigned from = TB_MOVE_FROM(m.move), to = TB_MOVE_TO(m.move);
        const unsigned promotes = TB_MOVE_PROMOTES(m.move);
        moves.push_back({static_cast<int32_t>(from & 7), 7 - static_cast<int32_t>(from >> 3),
                         static_cast<int32_t>(to & 7), 7 - static_cast<int32_t>(to >> 3),
                         promotions[promotes < 5 ? promotes : 0], m.tbRank});
    }
    return !moves.empty();
}

#else

bool tablebases_built() {
    return false;
}

TablebaseLoad load_tablebases(const std::string &) {
    return {};
}

int32_t tablebase_men() {
    return 0;
}

bool within_tables(const Position &) {
    return false;
}

bool probe_wdl(const Position &, TableResult &) {
    return false;
}

bool probe_dtz(const Position &, int32_t, TableResult &, int32_t &) {
    return false;
}

bool rank_root_moves(const Position &, int32_t, bool, bool, std::vector<TableRootMove> &) {
    return false;
}

#endif
