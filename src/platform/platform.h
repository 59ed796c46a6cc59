#pragma once

// The few operating-system services the engine needs: a millisecond clock,
// blocking and non-blocking reads of the input, and writes of the output.

#include <cstddef>
#include <cstdint>

// Milliseconds from a steady clock, modulo 2^32; only differences are meaningful.
uint32_t clock_ms();

// The number of bytes the operating system holds for the descriptor (at a
// terminal, of completed lines); 0 when nothing waits or the input has ended.
int32_t input_waiting(int fd);

// Whether a read would return at once: bytes wait, or the input has ended.
bool input_ready(int fd);

// Reads up to size bytes, waiting for at least one. Returns the count, or 0 at
// the end of input (read errors count as the end).
size_t read_input(int fd, char *buffer, size_t size);

// Writes all bytes; a reader that went away is not an error worth dying for.
void write_output(int fd, const char *data, size_t size);

// Zeroed memory for a large table, its start aligned to at least 64 bytes (a
// cache line); nullptr when it cannot be had. The system provides its pages
// when they are first used.
// Where the system allows, a large block is laid on huge pages, which spares the
// processor's address lookups.
void *allocate_table(size_t bytes);
// Gives back memory from allocate_table of the same size; nullptr is ignored.
void free_table(void *memory, size_t bytes);

// The processors this process may run on (at least 1): fewer than the
// machine's when it is bound to some.
int32_t processor_count();

// Lowers the calling thread's scheduling priority below that of the process's
// other threads, for good: where threads outnumber the processors, the one that
// keeps the clock and reads the input must not wait behind the others.
void lower_thread_priority();

// One-time process set-up: a closed output pipe must not kill the engine, and
// where the allocator needs telling, threads that search at once do not hold
// each other up in it.
void platform_init();
