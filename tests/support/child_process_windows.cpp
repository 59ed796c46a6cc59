/*
 * Starts a program with its standard input and output joined to two pipes, then trades text with
 * it under deadlines. The constructor keeps one end of each pipe and the process handle, which the
 * destructor gives back after making sure the program has ended. Reading polls the output pipe and
 * gathers bytes in pending_ until a whole line can be taken out. The exit status is stored at the
 * first successful wait, and later calls answer from it.
 */
#include "support/child_process.h"

#include <stdexcept>
#include <string>
#include <windows.h>

namespace {

using Clock = std::chrono::steady_clock;

// One argument as the C runtime splits a command line: quoted, with the
// backslashes before a quote doubled.
std::string quoted(const std::string &arg) {
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1: one becomes three, two for itself and one
        // to escape the quote. Before other characters the count stays.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

// A pipe whose child end is inherited and whose own end is not.
void make_pipe(HANDLE &read_end, HANDLE &write_end, bool child_reads) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) throw std::runtime_error("no pipe");
    // If the child inherited the writing end of its own input, close_input() would not bring it
    // the end of input.
    SetHandleInformation(child_reads ? write_end : read_end, HANDLE_FLAG_INHERIT, 0);
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string> &argv) {
    HANDLE child_in = nullptr, to_child = nullptr, from_child = nullptr, child_out = nullptr;
    make_pipe(child_in, to_child, true);
    make_pipe(from_child, child_out, false);
    std::string command;
    for (const std::string &arg : argv)
        command += (command.empty() ? "" : " ") + quoted(arg);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // Under Wine a start now and then fails for a moment while the server is
    // busy: a few more tries before the test hears of it.
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) Sleep(200);
        started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &startup, &info);
        // Read at once, since later system calls may overwrite the last error.
        if (!started) error = GetLastError();
    }
    // While this process holds a writing end of the output pipe, reads cannot see the output end.
    CloseHandle(child_in);
    CloseHandle(child_out);
    to_child_ = to_child;
    from_child_ = from_child;
    if (!started) {
        // The destructor does not run when a constructor throws, so these are closed here.
        CloseHandle(to_child);
        CloseHandle(from_child);
        throw std::runtime_error("cannot start " + command + " (error " + std::to_string(error) +
                                 ")");
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
}

ChildProcess::~ChildProcess() {
    close_input();
    // With its input closed, a program that reads to the end can leave by itself within two
    // seconds; otherwise it is killed.
    if (!status_ && !wait_exit(2000)) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
    }
    CloseHandle(process_);
    close_output();
}

void ChildProcess::send(const std::string &text) {
    const char *data = text.data();
    size_t left = text.size();
    while (left > 0 && to_child_) {
        DWORD put = 0;
        // A failed write, as when the program has ended, silently drops the rest of the text.
        if (!WriteFile(to_child_, data, static_cast<DWORD>(left), &put, nullptr)) return;
        data += put;
        left -= put;
    }
}

void ChildProcess::close_input() {
    if (to_child_) {
        CloseHandle(to_child_);
        to_child_ = nullptr;
    }
}

void ChildProcess::close_output() {
    if (from_child_) {
        CloseHandle(from_child_);
        from_child_ = nullptr;
    }
    // Keeps read_line() off the closed handle; whole lines already in pending_ still come out.
    output_ended_ = true;
}

std::optional<std::string> ChildProcess::read_line(int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (auto line = take_pending_line()) return line;
        if (output_ended_) return std::nullopt;
        // An anonymous pipe cannot be waited on with a timeout: look, then nap.
        DWORD waiting = 0;
        if (!PeekNamedPipe(from_child_, nullptr, 0, nullptr, &waiting, nullptr)) {
            output_ended_ = true;
            continue;
        }
        if (waiting == 0) {
            // Checked only when the pipe is empty, so a timeout of 0 still takes waiting output.
            if (remaining_ms(deadline) == 0) return std::nullopt;
            Sleep(1);
            continue;
        }
        char chunk[4096];
        DWORD got = 0;
        // Asking for no more than is waiting keeps the read from blocking: 10000 bytes take rounds
        // of 4096, 4096 and 1808.
        if (!ReadFile(from_child_, chunk, std::min<DWORD>(waiting, sizeof chunk), &got, nullptr))
            output_ended_ = true;
        else
            pending_.append(chunk, got);
    }
}

std::optional<int> ChildProcess::wait_exit(int timeout_ms) {
    if (!status_ &&
        WaitForSingleObject(process_, static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        status_ = static_cast<int>(code);
    }
    return status_;
}
