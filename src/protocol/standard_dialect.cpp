#include <algorithm>
#include <cctype>

#include "board/fen.h"
#include "protocol/commands.h"
#include "protocol/dialect.h"
#include "protocol/engine.h"
#include "protocol/engine_io.h"
#include "protocol/options.h"
#include "protocol/standard_poll.h"
#include "protocol/strong_go.h"
#include "protocol/tester_commands.h"

namespace {

// Commands a standard client may send that this engine has no use for.
bool is_quiet_extra(const std::string &command) {
    return command.empty() || command == "setoption" || command == "debug" ||
           command == "register" || command == "ponderhit";
}

// The "go" line's limits, the time manager, the reports and the searches are in
// standard_go.cpp and standard_search.cpp; the poll is in standard_poll.cpp.
class StandardDialect : public Dialect {
  public:
    const char *id_name() const override { return "Vaskel 0.1"; }
    std::string move_text(const Move &move) const override { return standard_move_text(move); }

    void start(Engine &e) const override {
        // Clients on every system are heard: CR, LF and CRLF each end a line.
        e.input.cr_ends_lines = true;
        new_game(e.position);
        ++e.position_changes;
        reset_options(e);
    }

    std::vector<std::string> option_lines() const override { return ::option_lines(); }

    bool command(Engine &e, const std::string &word, TextStream &rest) const override {
        if (word == "setoption") {
            const std::string reason = set_option(rest, e);
            if (!reason.empty()) send_line(e, "info string " + reason);
            return true;
        }
        if (word == "position") {
            cmd_position_standard(e, rest);
            return true;
        }
        if (word == "ucinewgame") {
            new_game(e.position, e.options.chess960);
            e.position_error.clear();
            ++e.position_changes;
            strong_new_game(e);
            return true;
        }
        if (word == "d") {
            cmd_display(e);
            return true;
        }
        return tester_command(e, word, rest);
    }

    // Words a client may send without expecting an answer pass silently.
    void unknown_command(Engine &e, const std::string &word) const override {
        if (!is_quiet_extra(word)) send_line(e, "info string unknown command: " + word);
    }

    void go(Engine &e, const std::string &line) const override { cmd_go_standard(e, line); }
    void poll(Engine &e) const override { poll_standard(e); }
    // Where nodes are slow (a large capture search evaluates every one of them) 1024
    // nodes can take 10 ms or more; a clock in a game needs the deadline kept closer.
    uint32_t poll_nodes() const override { return 128; }
};

const StandardDialect the_standard_dialect;

} // namespace

const Dialect &standard_dialect = the_standard_dialect;

std::string standard_move_text(const Move &move) {
    std::string text = move_to_text(move);
    text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
