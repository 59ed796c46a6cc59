#include "protocol/standard_poll.h"

#include <string>

#include "board/text_stream.h"
#include "platform/platform.h"
#include "protocol/engine_io.h"
#include "protocol/standard_search.h"
#include "search/control.h"
#include "search/limits.h"

namespace {

// Lines that wait for the command loop are kept up to this size; more input
// stays with the operating system until the search has ended.
constexpr size_t MOST_WAITING_BYTES = 1 << 20;

// Lines before this point of the input buffer wait for the command loop.
size_t held_until = 0;
// A "go" line waits there: the lines behind it belong to the next search.
bool next_search_waits = false;

bool limit_reached() {
    const SearchLimits &limits = standard_search.limits;
    // A signed difference keeps the test right when the clock wraps.
    if (limits.timed && !standard_search.pondering &&
        static_cast<int32_t>(clock_ms() - deadline_ms) >= 0)
        return true;
    return limits.nodes > 0 &&
           standard_search.nodes_done + static_cast<uint32_t>(node_count) >= limits.nodes;
}

// Runs the urgent lines among those that have arrived and leaves the others.
void read_arrived_lines() {
    if (input.buffer.size() - input.pos < MOST_WAITING_BYTES) pull_ready_input();
    while (!stop_flag) {
        size_t end = input.buffer.find('\n', held_until);
        if (end == std::string::npos) {
            // A last line without a line end counts once the input has ended.
            if (!input.ended || held_until >= input.buffer.size()) return;
            end = input.buffer.size();
        }
        TextStream line(input.buffer.substr(held_until, end - held_until));
        std::string command;
        line.read_word(command);
        const size_t next = end < input.buffer.size() ? end + 1 : end;
        if (command == "quit") {
            // The line stays: the command loop runs the lines before it, then ends.
            stop_flag = true;
            standard_search.pondering = false;
            held_until = next;
        } else if (next_search_waits || (command != "isready" && command != "stop" &&
                                         command != "ponderhit" && !command.empty())) {
            held_until = next;
            next_search_waits = next_search_waits || command == "go";
        } else {
            if (command == "isready") send_line("readyok");
            if (command == "stop") {
                stop_flag = true;
                standard_search.pondering = false;
            }
            if (command == "ponderhit") ponder_hit();
            input.buffer.erase(held_until, next - held_until);
            input.poll_from = std::min(input.poll_from, input.buffer.size());
        }
    }
}

} // namespace

void begin_standard_poll() {
    held_until = input.pos;
    next_search_waits = false;
}

void poll_standard() {
    if (stop_flag) return;
    if (limit_reached()) {
        stop_flag = true;
        return;
    }
    read_arrived_lines();
    // No "stop" or "ponderhit" can come any more.
    if (input.ended && (standard_search.limits.open_ended || standard_search.pondering)) {
        stop_flag = true;
        standard_search.pondering = false;
    }
}

void wait_for_ponder_end() {
    // Pondering is still on, so no "stop" or "quit" has been read: a flag set by a
    // limit has done its work.
    stop_flag = false;
    while (standard_search.pondering) {
        read_arrived_lines();
        if (!standard_search.pondering) return;
        // Lines held back fill what may wait, or nothing more can come: give up pondering.
        if (input.buffer.size() - input.pos >= MOST_WAITING_BYTES || !wait_for_input())
            standard_search.pondering = false;
    }
}
