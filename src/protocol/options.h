#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/text_stream.h"
#include "protocol/engine.h"

// The standard dialect's options: one table holds each option's name, type,
// default, range or choices, and what setting it does. A new option is one more
// entry (and the field of StandardOptions it sets, or what it does to the engine).

enum class OptionType { CHECK, SPIN, COMBO, BUTTON, STRING };

// A value that has passed the option's type check.
struct OptionValue {
    bool check = false;
    int32_t spin = 0;
    std::string text; // a combo's choice as the table names it, or a string
};

struct EngineOption {
    const char *name;
    OptionType type;
    const char *default_value;      // as "setoption" would give it; unused for a button
    int32_t min, max;               // a spin's range
    std::vector<const char *> vars; // a combo's choices
    // Sets the value; returns why it could not (empty when it did).
    std::string (*apply)(Engine &e, const OptionValue &value);
};

using OptionTable = std::vector<EngineOption>;

// The standard dialect's options, in the order "uci" lists them.
const OptionTable &standard_option_table();

// The "option name ..." lines that "uci" writes before "uciok".
std::vector<std::string> option_lines(const OptionTable &table = standard_option_table());

// Gives every option its default.
void reset_options(Engine &e, const OptionTable &table = standard_option_table());

// "setoption name <words> [value <words>]", read from behind the word "setoption".
// Names are matched without regard to case. Returns why nothing changed (an
// unknown name, a value of the wrong type or out of range), or empty.
std::string set_option(TextStream &in, Engine &e,
                       const OptionTable &table = standard_option_table());
