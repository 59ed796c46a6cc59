/*
 * Defines the shared control values; at the start no stop is requested.
 */
#include "search/control.h"

bool stop_flag = false;
uint32_t deadline_ms = 0;
bool infinite_search = false;
int32_t root_depth = 0;
int32_t node_count = 0;
int32_t polled_at = 0;
uint32_t poll_nodes = 1024;
int32_t best_score = 0;
