#include "protocol/poll.h"

#include <string>

#include "platform/platform.h"
#include "protocol/dialect.h"
#include "protocol/engine_io.h"
#include "search/control.h"

void poll_stop() {
    // The standard dialect polls in its own way.
    if (dialect().poll) {
        dialect().poll();
        return;
    }
    // Once stopped, leave the rest of the input to the command loop.
    if (stop_flag) return;
    // A signed difference keeps the test right when the clock wraps.
    if (static_cast<int32_t>(clock_ms() - deadline_ms) >= 0) {
        stop_flag = true;
        return;
    }
    // A "stop" sent together with the "go" line ends the search at its first poll.
    if (take_read_ahead_stop()) {
        stop_flag = true;
        return;
    }
    std::string word;
    if (poll_has_input() && take_waiting_word(word) && word == "stop") stop_flag = true;
    // Once the input has ended no "stop" can come, so an endless search ends.
    if (input.ended && infinite_search) stop_flag = true;
}
