#pragma once

// Playing below full strength, for a person to play against. A rating becomes
// a node budget per move that grows with it (the same on any machine and under
// any time plan), a choice among the best few root lines that strays further
// from the best the lower the rating, and a misjudgement of positions that
// fades as the rating rises. A lower rating thus misses deeper ideas and
// misjudges more, while a piece left to a one-move threat stays outside the
// choice.

#include <cstdint>
#include <vector>

constexpr int32_t STRENGTH_ELO_MIN = 1000;
// The top, where the curves give nothing up, is full strength: every rating
// below it gives something up.
constexpr int32_t STRENGTH_ELO_MAX = 2600;

// The setting the options give.
struct StrengthSetting {
    bool limited = false;
    int32_t elo = 1500;
    uint64_t searches = 0; // searches run so far: each one's choice draws anew
};

// What the rating means for one search. Unlimited: no budget, one line, no noise.
struct StrengthPlan {
    bool limited = false;
    int64_t nodes = 0;       // the most nodes a move may take; 0: no budget
    int32_t min_depth = 0;   // iterations finished before the budget applies
    int32_t lines = 1;       // best root lines searched to choose among
    int32_t temperature = 0; // centipawns behind the best that make a line e times less likely
    int32_t margin = 0;      // centipawns behind the best beyond which no line is chosen
    int32_t eval_noise = 0;  // the largest misjudgement of a position, in centipawns
    uint64_t draw = 0;       // the random draw of this search's choice
};

// The plan of the next search; counts the search. The draw follows from the
// number of searches so far and the root position's key.
StrengthPlan plan_strength(StrengthSetting &setting, uint64_t root_key);

// The misjudgement of the position with this key: the same for every visit at
// one setting, so the hash table's scores stay consistent.
int32_t strength_eval_noise(const StrengthPlan &plan, uint64_t key);

// Chooses among root lines whose scores (from the side to move, best first,
// mates as the search scores them) are given: returns the index. A line that
// mates is always taken; a line that is mated, or further behind the best than
// the margin, never (unless all are).
int32_t choose_line(const StrengthPlan &plan, const std::vector<int32_t> &scores);
