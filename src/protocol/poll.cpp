#include "protocol/poll.h"

#include <string>

#include "platform/platform.h"
#include "protocol/dialect.h"
#include "protocol/engine.h"
#include "protocol/engine_io.h"

void poll_stop(Engine &e) {
    // The standard dialect polls in its own way.
    if (e.dialect->poll) {
        e.dialect->poll(e);
        return;
    }
    // Once stopped, leave the rest of the input to the command loop.
    if (e.search.stop_flag) return;
    // A signed difference keeps the test right when the clock wraps.
    if (static_cast<int32_t>(clock_ms() - e.search.deadline_ms) >= 0) {
        e.search.stop_flag = true;
        return;
    }
    // A "stop" sent together with the "go" line ends the search at its first poll.
    if (take_read_ahead_stop(e.input)) {
        e.search.stop_flag = true;
        return;
    }
    std::string word;
    if (poll_has_input(e.input) && take_waiting_word(e.input, word) && word == "stop")
        e.search.stop_flag = true;
    // Once the input has ended no "stop" can come, so an endless search ends.
    if (e.input.ended && e.search.limits.open_ended) e.search.stop_flag = true;
}
