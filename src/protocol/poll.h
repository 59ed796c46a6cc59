#pragma once

#include "protocol/dialect.h"
#include "protocol/engine.h"
#include "search/search.h"

// Called by the search between nodes: the engine's dialect polls (Dialect::poll).
inline void poll_stop(Engine &e) {
    e.dialect->poll(e);
}

// The dialect's poll as Classic's search sees it.
class DialectPoll : public SearchPoll {
  public:
    explicit DialectPoll(Engine &e) : e_(e) {}
    void poll() override { poll_stop(e_); }

  private:
    Engine &e_;
};
