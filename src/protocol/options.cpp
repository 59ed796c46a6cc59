/*
 * Describes the standard dialect's options as a table and turns option text into engine settings.
 * Each row holds a name, a type, a default, bounds, choices and a function that applies a checked
 * value, so listing, resetting and setting all work from the same data. A "setoption" line is
 * split into name and value, the row is found without regard to case, the text is parsed by type
 * into an OptionValue, and the row's function stores it or acts on it. The text that comes back is
 * empty when there is nothing to report.
 */
#include "protocol/options.h"

#include <algorithm>
#include <cctype>

#include "protocol/strength_option.h"
#include "protocol/strong_go.h"
#include "search/tablebases.h"

namespace {

#ifdef VASKEL_TABLEBASES
// Loads the tables of the path and says what it found. The empty path of the
// start-up unloads quietly.
std::string syzygy_path_answer(const std::string &path) {
    // The load runs before the test for an empty path, because an empty path has to reach the
    // loader too.
    const TablebaseLoad load = load_tablebases(path);
    if (path.empty()) return "";
    std::string answer;
    // Missing folders do not end the answer: two of them and three files read "no folder a; no
    // folder b; 3 table files found, up to 5 men".
    for (const std::string &folder : load.missing_folders)
        answer += (answer.empty() ? "" : "; ") + ("no folder " + folder);
    if (!answer.empty()) answer += "; ";
    if (load.files == 0)
        return answer + "no tables found in " + path + "; the tables loaded stay (" +
               (load.most_men > 0 ? "up to " + std::to_string(load.most_men) + " men" : "none") +
               ")";
    // This news of success travels the same way as an error text, so a caller cannot take a
    // non-empty answer for a refusal.
    return answer + std::to_string(load.files) +
           (load.files == 1 ? " table file" : " table files") + " found, up to " +
           std::to_string(load.most_men) + " men";
}
#endif

// Rows are listed and reset in this order. The two numbers after the default are the bounds of a
// SPIN and go unread for other types; the braces hold the choices of a COMBO. Each function may
// read only the OptionValue member that parse_value fills for its row's type.
const OptionTable standard_table = {
    {"Ponder",
     OptionType::CHECK,
     "false",
     0,
     0,
     {},
     [](Engine &e, const OptionValue &value) {
         e.options.ponder = value.check;
         return std::string();
     }},
    {"Move Overhead",
     OptionType::SPIN,
     "10",
     0,
     5000,
     {},
     [](Engine &e, const OptionValue &value) {
         e.options.move_overhead_ms = value.spin;
         return std::string();
     }},
    {"Search",
     OptionType::COMBO,
     "Strong",
     0,
     0,
     {"Classic", "Strong"},
     [](Engine &e, const OptionValue &value) {
         // An exact comparison is enough, since parse_value hands over the table's own spelling
         // even when "strong" was typed.
         e.options.strong = value.text == "Strong";
         return std::string();
     }},
    {"Hash",
     OptionType::SPIN,
     "16",
     1,
     4096,
     {},
     [](Engine &e, const OptionValue &value) { return resize_strong_hash(e, value.spin); }},
    {"Threads",
     OptionType::SPIN,
     "1",
     1,
     STRONG_MAX_THREADS,
     {},
     [](Engine &e, const OptionValue &value) {
         set_strong_threads(e, value.spin);
         return std::string();
     }},
    {"Clear Hash",
     OptionType::BUTTON,
     "",
     0,
     0,
     {},
     [](Engine &e, const OptionValue &) {
         clear_strong_hash(e);
         return std::string();
     }},
    {"MultiPV",
     OptionType::SPIN,
     "1",
     1,
     64,
     {},
     [](Engine &e, const OptionValue &value) {
         e.options.multipv = value.spin;
         return std::string();
     }},
    {"UCI_Chess960",
     OptionType::CHECK,
     "false",
     0,
     0,
     {},
     [](Engine &e, const OptionValue &value) {
         // The position on the board follows at once; every later set-up too.
         e.options.chess960 = value.check;
         e.position.board.chess960 = value.check;
         return std::string();
     }},
    {"UCI_LimitStrength",
     OptionType::CHECK,
     "false",
     0,
     0,
     {},
     [](Engine &e, const OptionValue &value) {
         set_limit_strength(e, value.check);
         return std::string();
     }},
    {"UCI_Elo",
     OptionType::SPIN,
     "1500",
     STRENGTH_ELO_MIN,
     STRENGTH_ELO_MAX,
     {},
     [](Engine &e, const OptionValue &value) {
         set_strength_elo(e, value.spin);
         return std::string();
     }},
    {"UCI_ShowWDL",
     OptionType::CHECK,
     "false",
     0,
     0,
     {},
     [](Engine &e, const OptionValue &value) {
         e.options.show_wdl = value.check;
         return std::string();
     }},
    {"Debug Log File",
     OptionType::STRING,
     "",
     0,
     0,
     {},
     [](Engine &e, const OptionValue &value) {
         // A GUI may send the default back as "uci" showed it.
         const std::string error = e.debug_log.open(value.text == "<empty>" ? "" : value.text);
         // The input's log pointer follows whether the log is on now, whatever open returned, so
         // read_line logs only while a log is there. It points into the same Engine and needs no
         // separate ownership.
         e.input.log = e.debug_log.on() ? &e.debug_log : nullptr;
         return error;
     }},
#ifdef VASKEL_TABLEBASES
    {"SyzygyPath",
     OptionType::STRING,
     "",
     0,
     0,
     {},
     [](Engine &, const OptionValue &value) {
         // "<empty>" is how option_lines shows an empty default, so it is turned back into an
         // empty path here.
         return syzygy_path_answer(value.text == "<empty>" ? "" : value.text);
     }},
    {"SyzygyProbeDepth",
     OptionType::SPIN,
     "1",
     1,
     100,
     {},
     [](Engine &e, const OptionValue &value) {
         e.options.syzygy_probe_depth = value.spin;
         return std::string();
     }},
    {"Syzygy50MoveRule",
     OptionType::CHECK,
     "true",
     0,
     0,
     {},
     [](Engine &e, const OptionValue &value) {
         e.options.syzygy_50_move_rule = value.check;
         return std::string();
     }},
    {"SyzygyProbeLimit",
     OptionType::SPIN,
     "7",
     0,
     7,
     {},
     [](Engine &e, const OptionValue &value) {
         e.options.syzygy_probe_limit = value.spin;
         return std::string();
     }},
#endif
};

std::string lower(std::string text) {
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const char *type_name(OptionType type) {
    switch (type) {
    case OptionType::CHECK:
        return "check";
    case OptionType::SPIN:
        return "spin";
    case OptionType::COMBO:
        return "combo";
    case OptionType::BUTTON:
        return "button";
    case OptionType::STRING:
        break;
    }
    return "string";
}

// Checks the text against the option's type; returns why it does not fit, or empty.
std::string parse_value(const EngineOption &option, const std::string &text, OptionValue &value) {
    const std::string name = option.name;
    switch (option.type) {
    case OptionType::CHECK:
        if (lower(text) != "true" && lower(text) != "false") return name + " takes true or false";
        value.check = lower(text) == "true";
        return "";
    case OptionType::SPIN: {
        TextStream in(text);
        int32_t number = 0;
        std::string rest;
        const std::string range = name + " takes a number from " + std::to_string(option.min) +
                                  " to " + std::to_string(option.max);
        // A second word after the number is refused as well, so "16 MB" gets the range message
        // just as a missing number does.
        if (!in.read_int(number) || in.read_word(rest)) return range;
        // Both bounds are allowed: Hash accepts 1 and 4096 and refuses 0 and 4097.
        if (number < option.min || number > option.max) return range;
        value.spin = number;
        return "";
    }
    case OptionType::COMBO:
        for (const char *var : option.vars)
            if (lower(var) == lower(text)) {
                // The stored text is the table's spelling, not the sender's, so the apply
                // functions need not think about case.
                value.text = var;
                return "";
            }
        return name + " takes none of that: " + text;
    case OptionType::BUTTON:
        return "";
    case OptionType::STRING:
        value.text = text;
        return "";
    }
    return "";
}

// The words up to the keyword (or the end), joined by single blanks.
std::string words_until(TextStream &in, const std::string &keyword, bool &keyword_seen) {
    std::string text, word;
    keyword_seen = false;
    while (in.read_word(word)) {
        // The keyword is matched exactly and consumed, so the stream then stands at the value. An
        // option name therefore cannot contain "value" as a word of its own.
        if (word == keyword) {
            keyword_seen = true;
            break;
        }
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

} // namespace

const OptionTable &standard_option_table() {
    return standard_table;
}

std::vector<std::string> option_lines(const OptionTable &table) {
    std::vector<std::string> lines;
    for (const EngineOption &option : table) {
        std::string line =
            std::string("option name ") + option.name + " type " + type_name(option.type);
        if (option.type != OptionType::BUTTON) {
            // An empty default is written as a visible mark, since the line would otherwise end
            // after "default".
            const std::string value = option.default_value;
            line += " default " + (value.empty() ? std::string("<empty>") : value);
        }
        // Hash, for example, becomes "option name Hash type spin default 16 min 1 max 4096".
        if (option.type == OptionType::SPIN)
            line += " min " + std::to_string(option.min) + " max " + std::to_string(option.max);
        for (const char *var : option.vars)
            line += std::string(" var ") + var;
        lines.push_back(line);
    }
    return lines;
}

// Gives every setting its default through the same path a "setoption" takes. A new Engine has
// multipv 0 and strong false, so the standard table's 1 and "Strong" hold only once this has run.
void reset_options(Engine &e, const OptionTable &table) {
    for (const EngineOption &option : table) {
        // A button is an action rather than a setting, so a reset must not press it.
        if (option.type == OptionType::BUTTON) continue;
        OptionValue value;
        // The reason is not looked at, so a default written in the table must fit its own type and
        // bounds.
        parse_value(option, option.default_value, value);
        option.apply(e, value);
    }
}

// Traced for "name move overhead value 50": the name ends at "value", the row "Move Overhead" is
// found, 50 lies within 0 to 5000, and its function stores 50 in move_overhead_ms.
std::string set_option(TextStream &in, Engine &e, const OptionTable &table) {
    std::string word;
    if (!in.read_word(word) || word != "name")
        return "setoption needs: name <name> [value <value>]";
    bool has_value = false;
    const std::string name = words_until(in, "value", has_value);
    const auto option = std::find_if(table.begin(), table.end(), [&name](const EngineOption &o) {
        return lower(o.name) == lower(name);
    });
    if (option == table.end()) return "unknown option: " + name;
    const std::string text = has_value ? in.rest() : "";
    // The value's words, each blank run taken as one blank.
    TextStream value_words(text);
    std::string value_text;
    while (value_words.read_word(word))
        value_text += (value_text.empty() ? "" : " ") + word;
    // A button needs no value, and a string without one is applied as empty text; the other types
    // have no meaning for a missing value.
    if (!has_value && option->type != OptionType::BUTTON && option->type != OptionType::STRING)
        return std::string(option->name) + " needs a value";
    OptionValue value;
    std::string reason = parse_value(*option, value_text, value);
    // The row's function runs only after a successful parse, so a refused value leaves the setting
    // as it was.
    if (reason.empty()) reason = option->apply(e, value);
    return reason;
}
