#include "protocol/standard_poll.h"

#include <string>

#include "board/text_stream.h"
#include "platform/platform.h"
#include "protocol/engine.h"
#include "protocol/engine_io.h"
#include "protocol/standard_search.h"
#include "search/limits.h"

namespace {

// Lines that wait for the command loop are kept up to this size; more input
// stays with the operating system until the search has ended.
constexpr size_t MOST_WAITING_BYTES = 1 << 20;

bool limit_reached(const Engine &e) {
    const SearchLimits &limits = e.search.limits;
    // A signed difference keeps the test right when the clock wraps.
    if (e.search.plan.timed && !e.search.pondering &&
        static_cast<int32_t>(clock_ms() - e.search.deadline_ms) >= 0)
        return true;
    return limits.nodes > 0 &&
           e.search.nodes_done + static_cast<uint32_t>(e.search.node_count) >= limits.nodes;
}

// Ends the running search on "stop" or "quit": no answer waits for anything more.
void stop_heard(Engine &e) {
    e.search.stop_flag = true;
    e.search.pondering = false;
    e.search.awaiting_stop = false;
}

// Runs the urgent lines among those that have arrived and leaves the others.
void read_arrived_lines(Engine &e) {
    InputStream &input = e.input;
    StandardPollState &poll = e.standard_poll;
    if (input.buffer.size() - input.pos < MOST_WAITING_BYTES) pull_ready_input(input);
    while (!e.search.stop_flag) {
        size_t end = find_line_end(input, poll.held_until);
        if (end == std::string::npos) {
            // A last line without a line end counts once the input has ended.
            if (!input.ended || poll.held_until >= input.buffer.size()) return;
            end = input.buffer.size();
        }
        TextStream line(input.buffer.substr(poll.held_until, end - poll.held_until));
        std::string command;
        line.read_word(command);
        const size_t next = line_after(input, end);
        if (command == "quit") {
            // The line stays: the command loop runs the lines before it, then ends.
            stop_heard(e);
            poll.held_until = next;
        } else if (command == "stop" && poll.go_waits) {
            // A "go" that arrived during this search waits behind it: the "stop"
            // ends this search and stays for that one, which then ends at once too.
            stop_heard(e);
            poll.held_until = next;
        } else if (command != "isready" && command != "stop" && command != "ponderhit" &&
                   !command.empty()) {
            poll.held_until = next;
            poll.go_waits = poll.go_waits || command == "go";
        } else {
            if (input.log)
                input.log->line_in(input.buffer.substr(poll.held_until, end - poll.held_until));
            if (command == "isready") send_line(e, "readyok");
            if (command == "stop") stop_heard(e);
            if (command == "ponderhit") ponder_hit(e);
            input.buffer.erase(poll.held_until, next - poll.held_until);
            input.poll_from = std::min(input.poll_from, input.buffer.size());
        }
    }
}

} // namespace

void begin_standard_poll(Engine &e) {
    e.standard_poll.held_until = e.input.pos;
    e.standard_poll.go_waits = false;
}

void begin_unlimited_poll(Engine &e) {
    SearchState &state = e.search;
    state.limits = SearchLimits{};
    state.plan = DeadlinePlan{};
    state.stop_flag = false;
    state.pondering = false;
    state.awaiting_stop = false;
    begin_standard_poll(e);
}

void poll_standard(Engine &e) {
    if (e.search.stop_flag) return;
    if (limit_reached(e)) {
        e.search.stop_flag = true;
        return;
    }
    read_arrived_lines(e);
    // No "stop" or "ponderhit" can come any more.
    // No "stop" or "ponderhit" can come any more: a search without a limit ends, one
    // with a limit answers when it reaches it.
    if (e.input.ended) {
        if (e.search.limits.open_ended || e.search.pondering) stop_heard(e);
        e.search.awaiting_stop = false;
    }
}

void wait_for_search_end(Engine &e) {
    // Nothing has ended the wait yet, so no "stop" or "quit" has been read: a flag
    // set by a limit or by the search's own end has done its work.
    e.search.stop_flag = false;
    while (e.search.pondering || e.search.awaiting_stop) {
        read_arrived_lines(e);
        if (!e.search.pondering && !e.search.awaiting_stop) return;
        // Lines held back fill what may wait, or nothing more can come: stop waiting.
        if (e.input.buffer.size() - e.input.pos >= MOST_WAITING_BYTES || !wait_for_input(e.input)) {
            e.search.pondering = false;
            e.search.awaiting_stop = false;
        }
    }
}
