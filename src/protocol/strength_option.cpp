/*
 * Keeps the strength options inside the strong engine itself, creating that engine when an option
 * arrives before anything else has needed it.
 */
#include "protocol/strength_option.h"

#include <memory>

namespace {

StrengthSetting &setting(Engine &e) {
    if (!e.strong.engine) e.strong.engine = std::make_unique<StrongEngine>();
    return e.strong.engine->strength;
}

} // namespace

void set_limit_strength(Engine &e, bool limited) {
    setting(e).limited = limited;
}

void set_strength_elo(Engine &e, int32_t elo) {
    setting(e).elo = elo;
}
