#pragma once

// The few POSIX calls the tests use that the Windows C runtime names otherwise.
// Included ahead of every test source of the Windows build.

#include <fcntl.h>
#include <io.h>

// An anonymous pipe of raw bytes whose ends no child process inherits.
inline int pipe(int fds[2]) {
    return _pipe(fds, 1 << 16, _O_BINARY | _O_NOINHERIT);
}
