#include "platform/platform.h"

#include <algorithm>
#include <climits>
#include <io.h>
#include <sys/timeb.h>
#include <vector>
#include <windows.h>

namespace {

// What input_waiting learnt about its handle on the first call: a console or,
// when the console mode query fails, a pipe (files and devices included).
// It stays here rather than in the engine's input object because it describes
// the process's one console, not a reader of it: the mode set on the console,
// and the rest of a typed line that the console itself still holds.
struct InputCheck {
    bool done = false;
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool is_pipe = false;
    bool line_open = false; // console: a line was partly read and its rest waits
};

InputCheck check;

HANDLE handle_of(int fd) {
    if (fd == 0) return GetStdHandle(STD_INPUT_HANDLE);
    if (fd == 1) return GetStdHandle(STD_OUTPUT_HANDLE);
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Decided once for the engine's one input; only tests switch to other handles.
InputCheck &check_for(HANDLE handle) {
    if (check.done && check.handle == handle) return check;
    check = InputCheck{};
    check.done = true;
    check.handle = handle;
    DWORD mode = 0;
    check.is_pipe = !GetConsoleMode(handle, &mode);
    if (!check.is_pipe) {
        // Window and mouse events are not input; drop what was typed before.
        SetConsoleMode(handle,
                       mode & ~static_cast<DWORD>(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
        FlushConsoleInputBuffer(handle);
    }
    return check;
}

struct Pending {
    int64_t bytes = 0;
    bool ended = false; // a read returns at once with nothing
};

Pending pipe_pending(HANDLE handle) {
    Pending pending;
    DWORD bytes = 0;
    if (PeekNamedPipe(handle, nullptr, 0, nullptr, &bytes, nullptr)) {
        pending.bytes = bytes;
    } else if (GetLastError() == ERROR_BROKEN_PIPE) {
        pending.ended = true; // the writer is gone and nothing is left
    } else if (GetFileType(handle) == FILE_TYPE_DISK) {
        // A file never blocks: what is left of it waits.
        LARGE_INTEGER size{}, at{}, zero{};
        if (GetFileSizeEx(handle, &size) && SetFilePointerEx(handle, zero, &at, FILE_CURRENT))
            pending.bytes = std::max<int64_t>(size.QuadPart - at.QuadPart, 0);
        pending.ended = pending.bytes == 0;
    }
    // Anything else cannot be asked without reading, and a read could block:
    // nothing counts as waiting.
    return pending;
}

// A console's line is read whole: it waits once the Enter key is among the
// pending events (a key press and its release make at least two), or while the
// rest of a line begun earlier is still unread.
int32_t console_waiting(InputCheck &console) {
    if (console.line_open) return 1;
    DWORD events = 0;
    if (!GetNumberOfConsoleInputEvents(console.handle, &events) || events < 2) return 0;
    std::vector<INPUT_RECORD> records(events);
    DWORD seen = 0;
    if (!PeekConsoleInputA(console.handle, records.data(), events, &seen)) return 0;
    for (DWORD i = 0; i < seen; ++i) {
        const KEY_EVENT_RECORD &key = records[i].Event.KeyEvent;
        if (records[i].EventType == KEY_EVENT && key.bKeyDown &&
            (key.wVirtualKeyCode == VK_RETURN || key.uChar.AsciiChar == '\r'))
            return static_cast<int32_t>(std::min<DWORD>(events, INT32_MAX));
    }
    return 0;
}

} // namespace

uint32_t clock_ms() {
    __timeb64 now{};
    _ftime64(&now);
    return static_cast<uint32_t>(now.time) * 1000u + now.millitm;
}

int32_t input_waiting(int fd) {
    InputCheck &state = check_for(handle_of(fd));
    if (!state.is_pipe) return console_waiting(state);
    return static_cast<int32_t>(std::min<int64_t>(pipe_pending(state.handle).bytes, INT32_MAX));
}

bool input_ready(int fd) {
    InputCheck &state = check_for(handle_of(fd));
    if (!state.is_pipe) return console_waiting(state) > 0;
    const Pending pending = pipe_pending(state.handle);
    return pending.bytes > 0 || pending.ended;
}

size_t read_input(int fd, char *buffer, size_t size) {
    const HANDLE handle = handle_of(fd);
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(size, 1u << 20));
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle, buffer, wanted, &got, nullptr)) return 0; // a broken pipe ends
        // A writer's empty write wakes a pipe's reader with nothing; that is no end
        // while the pipe still answers (a closed writer makes the query fail).
        if (got == 0 && wanted > 0 && GetFileType(handle) == FILE_TYPE_PIPE &&
            PeekNamedPipe(handle, nullptr, 0, nullptr, nullptr, nullptr))
            continue;
        if (check.done && check.handle == handle && !check.is_pipe)
            check.line_open = got > 0 && buffer[got - 1] != '\n';
        return got;
    }
}

void write_output(int fd, const char *data, size_t size) {
    const HANDLE handle = handle_of(fd);
    while (size > 0) {
        DWORD put = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 20));
        // A reader that went away fails the write; the engine carries on.
        if (!WriteFile(handle, data, chunk, &put, nullptr) || put == 0) return;
        data += put;
        size -= put;
    }
}

// Large pages need a privilege that ordinary accounts lack: plain pages, which
// the system hands out zeroed and aligned far beyond a cache line.
void *allocate_table(size_t bytes) {
    return bytes ? VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) : nullptr;
}

void free_table(void *memory, size_t) {
    if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}

int32_t processor_count() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int32_t count = 0;
        for (; process != 0; process &= process - 1)
            ++count;
        return count;
    }
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return active > 0 ? static_cast<int32_t>(std::min<DWORD>(active, INT32_MAX)) : 1;
}

// The system runs a thread of higher priority first wherever one waits: the
// process's threads of normal priority always come before this one.
void lower_thread_priority() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

// Windows sends no signal when the output's reader goes away; nothing to set up.
void platform_init() {}
