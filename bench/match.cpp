// Plays games between two UCI engines, one game at a time, and reports the
// result with an Elo estimate. Each engine runs as a child process on pipes;
// the engine's own move generator checks every move and ends the game.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "match_rules.h"

namespace {

using Clock = std::chrono::steady_clock;

long long ms_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct EngineLaunch {
    std::string program, name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> options; // value empty: a button
};

// What went wrong with an engine in a game.
struct Faults {
    int illegal = 0, flags = 0, crashes = 0, hangs = 0, stray = 0;
};

// Where every line sent and read is written with the milliseconds since the start.
struct TrafficLog {
    std::FILE *file = nullptr;
    Clock::time_point start = Clock::now();
};

// A running engine: its process and the two ends of its pipes.
struct Engine {
    EngineLaunch launch;
    std::string label; // "engine1" or "engine2"
    TrafficLog *log = nullptr;
    pid_t pid = -1;
    int to_engine = -1, from_engine = -1;
    std::string pending; // read but not yet split into lines
    bool eof = false;
    std::string id_name;
    std::string display_name; // in the output and the PGN
    bool uciok_seen = false;  // lines before it (a banner, blanks) are not judged
    Faults faults;
    long long least_left_ms = -1; // the least time left after a move, -1 before the first
    std::string last_score;       // the last exact score and depth read, as a PGN comment
};

enum class Read { LINE, TIMEOUT, END };

bool start_process(Engine &engine) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(engine.launch.program.c_str()));
        for (const std::string &arg : engine.launch.args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "match: cannot start %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    engine.pid = pid;
    engine.to_engine = in[1];
    engine.from_engine = out[0];
    engine.pending.clear();
    engine.eof = false;
    engine.uciok_seen = false;
    return true;
}

void log_line(const Engine &engine, const char *direction, const std::string &line) {
    if (!engine.log || !engine.log->file) return;
    std::fprintf(engine.log->file, "%8lld %s %s %s\n", ms_since(engine.log->start),
                 engine.label.c_str(), direction, line.c_str());
}

void send(Engine &engine, const std::string &line) {
    log_line(engine, "<", line);
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(engine.to_engine, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the engine is gone; its end of output says so
        done += static_cast<size_t>(n);
    }
}

// Ends the process: `quit` and a moment to leave, then SIGKILL.
void stop_process(Engine &engine, bool ask_first) {
    if (engine.pid < 0) return;
    if (ask_first && !engine.eof) {
        send(engine, "quit");
        const Clock::time_point start = Clock::now();
        while (ms_since(start) < 1000 && waitpid(engine.pid, nullptr, WNOHANG) == 0)
            usleep(10000);
    }
    if (waitpid(engine.pid, nullptr, WNOHANG) == 0) {
        kill(engine.pid, SIGKILL);
        waitpid(engine.pid, nullptr, 0);
    }
    close(engine.to_engine);
    close(engine.from_engine);
    engine.pid = -1;
}

// The next line the engine writes, waiting until the deadline at most.
Read read_line(Engine &engine, Clock::time_point deadline, std::string &line) {
    for (;;) {
        const size_t newline = engine.pending.find('\n');
        if (newline != std::string::npos) {
            line = engine.pending.substr(0, newline);
            engine.pending.erase(0, newline + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            log_line(engine, ">", line);
            return Read::LINE;
        }
        if (engine.eof) {
            if (engine.pending.empty()) return Read::END;
            line.swap(engine.pending);
            engine.pending.clear();
            log_line(engine, ">", line);
            return Read::LINE;
        }
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Past the deadline the pipe is still looked at once, without waiting.
        pollfd fd{engine.from_engine, POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(std::max(0LL, left)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (left <= 0) return Read::TIMEOUT;
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(engine.from_engine, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            engine.eof = true;
        else
            engine.pending.append(buffer, static_cast<size_t>(n));
    }
}

// Notes a line that is not UCI output (and any `bestmove` nobody asked for).
void note_stray(Engine &engine, int game, const std::string &line, const char *why) {
    ++engine.faults.stray;
    const std::string when = game > 0 ? "in game " + std::to_string(game) : "at start";
    std::printf("  stray line from %s %s (%s): \"%s\"\n", engine.label.c_str(), when.c_str(), why,
                line.c_str());
}

// Lines before the first `uciok` (a banner, blank lines between the id and option
// lines) are shown but not counted: GUIs skip them.
void check_line(Engine &engine, int game, const std::string &line) {
    if (is_uci_output(line)) {
        engine.uciok_seen |= line.rfind("uciok", 0) == 0;
        return;
    }
    if (engine.uciok_seen)
        note_stray(engine, game, line, "not UCI output");
    else
        std::printf("  %s before uciok (not counted): \"%s\"\n", engine.label.c_str(),
                    line.c_str());
}

// Reads lines until one starts with the word; every line read is checked.
Read wait_for(Engine &engine, int game, const std::string &word, Clock::time_point deadline,
              std::string &line) {
    for (;;) {
        const Read read = read_line(engine, deadline, line);
        if (read != Read::LINE) return read;
        check_line(engine, game, line);
        std::istringstream in(line);
        std::string first;
        in >> first;
        if (first == word) return Read::LINE;
        if (first == "info") {
            const std::string comment = info_comment(line);
            if (!comment.empty()) engine.last_score = comment;
        }
        if (first == "id") {
            std::string what;
            in >> what;
            if (what == "name") {
                std::getline(in >> std::ws, engine.id_name);
            }
        }
    }
}

// What is already waiting in the engine's output, read without blocking: all of
// it should be UCI, and none of it a move.
void drain(Engine &engine, int game) {
    std::string line;
    while (!engine.eof && read_line(engine, Clock::now(), line) == Read::LINE) {
        check_line(engine, game, line);
        if (line.rfind("bestmove", 0) == 0)
            note_stray(engine, game, line, "bestmove not asked for");
    }
}

std::string describe_exit(Engine &engine) {
    int status = 0;
    const Clock::time_point start = Clock::now();
    pid_t done = 0;
    while ((done = waitpid(engine.pid, &status, WNOHANG)) == 0 && ms_since(start) < 200)
        usleep(5000);
    if (done != engine.pid) return "closed its output";
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

constexpr int HANDSHAKE_MS = 10000;

// Starts the engine if it is not running: `uci`, the options, `isready`.
// Empty on success, else what went wrong.
std::string ready_engine(Engine &engine, int game) {
    if (engine.pid >= 0) return "";
    if (!start_process(engine)) return "crashed: cannot start " + engine.launch.program;
    std::string line;
    send(engine, "uci");
    Read read = wait_for(engine, game, "uciok",
                         Clock::now() + std::chrono::milliseconds(HANDSHAKE_MS), line);
    if (read == Read::LINE) {
        for (const auto &option : engine.launch.options)
            send(engine, "setoption name " + option.first +
                             (option.second.empty() ? "" : " value " + option.second));
        send(engine, "isready");
        read = wait_for(engine, game, "readyok",
                        Clock::now() + std::chrono::milliseconds(HANDSHAKE_MS), line);
    }
    if (read == Read::LINE) return "";
    const std::string why = read == Read::END ? "crashed: " + describe_exit(engine)
                                              : "hung: no answer to uci or isready";
    stop_process(engine, false);
    return why;
}

struct Settings {
    EngineLaunch engines[2];
    int games = 2;
    long long base_ms = 10000, increment_ms = 100;
    long long hang_ms = 5000; // how long past the flag an engine may stay silent
    std::string pgn, log, openings = VASKEL_OPENINGS, event = "Vaskel match";
    bool strict = false;
};

struct GameResult {
    std::string result;      // "1-0", "0-1", "1/2-1/2"
    std::string termination; // the reason, for people
    int loser = -1;          // 0 or 1 (the engines' indices) when a fault decided it
    enum Fault { NONE, ILLEGAL, FLAG, CRASH, HANG } fault = NONE;
    std::vector<std::string> comments; // one per move of the game, for the PGN
};

// Plays one game; engines[white] has White.
GameResult play_game(Engine *engines[2], Game &game, const Settings &settings, int number) {
    GameResult out;
    const char *colour_name[2] = {"White", "Black"};
    auto lose = [&out](int side, GameResult::Fault fault, const std::string &why) {
        out.result = side == 0 ? "0-1" : "1-0";
        out.loser = side;
        out.fault = fault;
        out.termination = why;
    };
    for (int side = 0; side < 2; ++side) {
        Engine &engine = *engines[side];
        std::string why = ready_engine(engine, number);
        if (why.empty()) {
            send(engine, "ucinewgame");
            send(engine, "isready");
            std::string line;
            const Read read =
                wait_for(engine, number, "readyok",
                         Clock::now() + std::chrono::milliseconds(HANDSHAKE_MS), line);
            if (read == Read::END) why = "crashed: " + describe_exit(engine);
            if (read == Read::TIMEOUT) why = "hung: no readyok after ucinewgame";
            if (read != Read::LINE) stop_process(engine, false);
        }
        if (!why.empty()) {
            lose(side, why.rfind("crashed", 0) == 0 ? GameResult::CRASH : GameResult::HANG,
                 std::string(colour_name[side]) + " " + why);
            return out;
        }
    }
    long long clock_ms[2] = {settings.base_ms, settings.base_ms};
    out.comments.assign(game.moves().size(), ""); // the opening's moves have none
    for (;;) {
        const Ending ending = game.ending();
        if (ending != Ending::NONE) {
            out.termination = ending_name(ending);
            if (ending == Ending::CHECKMATE)
                out.result = game.white_to_move() ? "0-1" : "1-0";
            else
                out.result = "1/2-1/2";
            return out;
        }
        const int side = game.white_to_move() ? 0 : 1;
        Engine &engine = *engines[side];
        drain(engine, number);
        send(engine, game.position_command());
        const std::string go = "go wtime " + std::to_string(clock_ms[0]) + " btime " +
                               std::to_string(clock_ms[1]) + " winc " +
                               std::to_string(settings.increment_ms) + " binc " +
                               std::to_string(settings.increment_ms);
        engine.last_score.clear();
        send(engine, go);
        const Clock::time_point start = Clock::now();
        const Clock::time_point deadline =
            start + std::chrono::milliseconds(clock_ms[side] + settings.hang_ms);
        std::string line;
        const Read read = wait_for(engine, number, "bestmove", deadline, line);
        const long long used = ms_since(start);
        const std::string who = colour_name[side];
        if (read == Read::END) {
            lose(side, GameResult::CRASH, who + " crashed: " + describe_exit(engine));
            stop_process(engine, false);
            return out;
        }
        if (read == Read::TIMEOUT) {
            lose(side, GameResult::HANG,
                 who + " hung: no bestmove " + std::to_string(used - clock_ms[side]) +
                     " ms after its time ran out");
            stop_process(engine, false);
            return out;
        }
        if (used > clock_ms[side]) {
            lose(side, GameResult::FLAG,
                 who + " lost on time (" + std::to_string(used) + " ms used, " +
                     std::to_string(clock_ms[side]) + " ms left)");
            return out;
        }
        const long long left = clock_ms[side] - used;
        if (engine.least_left_ms < 0 || left < engine.least_left_ms) engine.least_left_ms = left;
        clock_ms[side] = left + settings.increment_ms;
        std::istringstream in(line);
        std::string word, move;
        in >> word >> move;
        if (!game.play(move)) {
            lose(side, GameResult::ILLEGAL,
                 who + " made an illegal move: \"" + move + "\" at ply " +
                     std::to_string(game.moves().size() + 1));
            // Its idea of the game is no longer the game's.
            stop_process(engine, true);
            return out;
        }
        out.comments.push_back(engine.last_score);
    }
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y.%m.%d", &parts);
    return text;
}

// The given name, else the engine's own, with the options set; two engines of
// one name are told apart by their place on the command line.
void name_engines(Engine engines[2]) {
    std::string names[2];
    for (int e = 0; e < 2; ++e) {
        const Engine &engine = engines[e];
        names[e] = !engine.launch.name.empty() ? engine.launch.name
                   : !engine.id_name.empty()   ? engine.id_name
                                               : engine.launch.program;
        std::string options;
        for (const auto &option : engine.launch.options)
            options += (options.empty() ? "" : " ") + option.first +
                       (option.second.empty() ? "" : "=" + option.second);
        if (!options.empty()) names[e] += " [" + options + "]";
    }
    for (int e = 0; e < 2; ++e)
        engines[e].display_name =
            names[0] == names[1] ? names[e] + " (" + engines[e].label + ")" : names[e];
}

bool parse_engine(const std::string &text, EngineLaunch &launch) {
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        if (word.rfind("cmd=", 0) == 0)
            launch.program = word.substr(4);
        else if (word.rfind("name=", 0) == 0)
            launch.name = word.substr(5);
        else if (word.rfind("arg=", 0) == 0)
            launch.args.push_back(word.substr(4));
        else if (launch.program.empty())
            launch.program = word;
        else
            launch.args.push_back(word);
    }
    return !launch.program.empty();
}

bool parse_tc(const std::string &text, long long &base_ms, long long &increment_ms) {
    char *end = nullptr;
    const double base = std::strtod(text.c_str(), &end);
    double increment = 0;
    if (*end == '+') {
        const char *rest = end + 1;
        increment = std::strtod(rest, &end);
        if (end == rest) return false;
    }
    if (*end != '\0' || base <= 0 || increment < 0) return false;
    base_ms = static_cast<long long>(base * 1000 + 0.5);
    increment_ms = static_cast<long long>(increment * 1000 + 0.5);
    return true;
}

const char *USAGE =
    "usage: vaskel_match --engine1 \"cmd=PROGRAM [ARG...] [name=NAME]\" --engine2 \"...\"\n"
    "         [--option1 NAME=VALUE]... [--option2 NAME=VALUE]... [--games N] [--tc BASE+INC]\n"
    "         [--openings FILE] [--pgn FILE] [--log FILE] [--hang-ms MS] [--event TEXT]\n"
    "         [--strict]\n"
    "  --tc 10+0.1       seconds per game plus seconds added after each move (default 10+0.1)\n"
    "  --games N         games to play, one at a time (default 2); game 2k and 2k+1 play\n"
    "                    opening k (cycling through the file), engine1 White in the first\n"
    "  --option1 N=V     setoption name N value V for engine1 (N alone: a button)\n"
    "                    (UCI_Chess960=true for either: the games follow the Chess960 rules)\n"
    "  --hang-ms MS      silence past the flag that counts as a hang (default 5000)\n"
    "  --log FILE        every line sent (<) and read (>), with milliseconds since the start\n"
    "  --strict          exit with status 1 if any game ended by an illegal move, a flag,\n"
    "                    a crash or a hang, or any engine wrote a stray line\n";

} // namespace

int main(int argc, char **argv) {
    signal(SIGPIPE, SIG_IGN);
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "match: %s needs a value\n%s", arg.c_str(), USAGE);
                std::exit(2);
            }
            return argv[++i];
        };
        auto option = [&](EngineLaunch &launch) {
            const std::string text = value();
            const size_t equals = text.find('=');
            launch.options.emplace_back(text.substr(0, equals),
                                        equals == std::string::npos ? "" : text.substr(equals + 1));
        };
        bool ok = true;
        if (arg == "--engine1")
            ok = parse_engine(value(), settings.engines[0]);
        else if (arg == "--engine2")
            ok = parse_engine(value(), settings.engines[1]);
        else if (arg == "--option1")
            option(settings.engines[0]);
        else if (arg == "--option2")
            option(settings.engines[1]);
        else if (arg == "--games")
            ok = (settings.games = std::atoi(value().c_str())) > 0;
        else if (arg == "--tc")
            ok = parse_tc(value(), settings.base_ms, settings.increment_ms);
        else if (arg == "--openings")
            settings.openings = value();
        else if (arg == "--pgn")
            settings.pgn = value();
        else if (arg == "--hang-ms")
            ok = (settings.hang_ms = std::atoll(value().c_str())) > 0;
        else if (arg == "--event")
            settings.event = value();
        else if (arg == "--log")
            settings.log = value();
        else if (arg == "--strict")
            settings.strict = true;
        else if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "match: bad argument %s\n%s", arg.c_str(), USAGE);
            return 2;
        }
    }
    if (settings.engines[0].program.empty() || settings.engines[1].program.empty()) {
        std::fprintf(stderr, "match: both engines are needed\n%s", USAGE);
        return 2;
    }

    std::ifstream file(settings.openings);
    if (!file) {
        std::fprintf(stderr, "match: cannot read %s\n", settings.openings.c_str());
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::vector<Opening> openings;
    std::string error;
    bool chess960 = false;
    for (const EngineLaunch &launch : settings.engines)
        for (const auto &option : launch.options)
            chess960 = chess960 || is_chess960_option(option.first, option.second);
    if (!parse_openings(text.str(), openings, error, chess960)) {
        std::fprintf(stderr, "match: %s: %s\n", settings.openings.c_str(), error.c_str());
        return 2;
    }
    std::FILE *pgn = nullptr;
    if (!settings.pgn.empty() && !(pgn = std::fopen(settings.pgn.c_str(), "w"))) {
        std::fprintf(stderr, "match: cannot write %s\n", settings.pgn.c_str());
        return 2;
    }

    TrafficLog log;
    if (!settings.log.empty() && !(log.file = std::fopen(settings.log.c_str(), "w"))) {
        std::fprintf(stderr, "match: cannot write %s\n", settings.log.c_str());
        return 2;
    }
    Engine engines[2];
    for (int e = 0; e < 2; ++e) {
        engines[e].launch = settings.engines[e];
        engines[e].label = "engine" + std::to_string(e + 1);
        engines[e].log = &log;
        const std::string failed = ready_engine(engines[e], 0);
        if (!failed.empty()) {
            std::fprintf(stderr, "match: %s (%s): %s\n", engines[e].label.c_str(),
                         engines[e].launch.program.c_str(), failed.c_str());
            return 2;
        }
    }
    name_engines(engines);
    std::printf("%s (%s) vs %s (%s), %d games at %.3g+%.3g s, openings from %s (%zu)\n",
                engines[0].display_name.c_str(), engines[0].label.c_str(),
                engines[1].display_name.c_str(), engines[1].label.c_str(), settings.games,
                settings.base_ms / 1000.0, settings.increment_ms / 1000.0,
                settings.openings.c_str(), openings.size());
    std::fflush(stdout);

    int wins = 0, draws = 0, losses = 0;
    const std::string date = today();
    for (int g = 0; g < settings.games; ++g) {
        const int number = g + 1;
        const Opening &opening = openings[(g / 2) % openings.size()];
        const int white = g % 2; // index of the engine with White
        Engine *seats[2] = {&engines[white], &engines[1 - white]};
        Game game(opening.fen, opening.chess960);
        for (const std::string &move : opening.moves)
            game.play(move);
        const GameResult result = play_game(seats, game, settings, number);
        if (result.loser >= 0) {
            Faults &faults = seats[result.loser]->faults;
            faults.illegal += result.fault == GameResult::ILLEGAL;
            faults.flags += result.fault == GameResult::FLAG;
            faults.crashes += result.fault == GameResult::CRASH;
            faults.hangs += result.fault == GameResult::HANG;
        }
        // From engine1's view.
        const double points = result.result == "1/2-1/2"                 ? 0.5
                              : (result.result == "1-0") == (white == 0) ? 1.0
                                                                         : 0.0;
        wins += points == 1.0;
        draws += points == 0.5;
        losses += points == 0.0;
        const std::string opening_text =
            opening.name.empty() ? "opening " + std::to_string((g / 2) % openings.size() + 1)
                                 : opening.name;
        std::printf("Game %d/%d: %s - %s (%s): %s %s, %zu plies  [+%d =%d -%d]\n", number,
                    settings.games, seats[0]->display_name.c_str(), seats[1]->display_name.c_str(),
                    opening_text.c_str(), result.result.c_str(), result.termination.c_str(),
                    game.moves().size(), wins, draws, losses);
        std::fflush(stdout);
        if (pgn) {
            PgnGame info;
            info.event = settings.event;
            info.date = date;
            info.round = number;
            info.white = seats[0]->display_name;
            info.black = seats[1]->display_name;
            info.result = result.result;
            info.termination = result.termination;
            info.opening = opening.name;
            info.comments = result.comments;
            std::fputs(pgn_text(info, game).c_str(), pgn);
            std::fflush(pgn);
        }
    }
    for (Engine &engine : engines) {
        drain(engine, settings.games);
        stop_process(engine, true);
    }
    if (pgn) std::fclose(pgn);
    if (log.file) std::fclose(log.file);

    const int games = wins + draws + losses;
    const EloEstimate estimate = estimate_elo(wins, draws, losses);
    std::printf("\n%s vs %s: +%d =%d -%d (wins/draws/losses of %s)\n",
                engines[0].display_name.c_str(), engines[1].display_name.c_str(), wins, draws,
                losses, engines[0].display_name.c_str());
    std::printf("Score: %.1f/%d = %.1f%%\n", wins + 0.5 * draws, games, 100 * estimate.score);
    std::printf("Elo difference (95%% interval): %s\n", elo_text(estimate).c_str());
    bool faulty = false;
    for (const Engine &engine : engines) {
        const Faults &f = engine.faults;
        const std::string least = engine.least_left_ms < 0
                                      ? "no move made"
                                      : std::to_string(engine.least_left_ms) + " ms";
        std::printf("%s (%s): illegal moves %d, losses on time %d, crashes %d, hangs %d, stray "
                    "lines %d, least time left %s\n",
                    engine.label.c_str(), engine.display_name.c_str(), f.illegal, f.flags,
                    f.crashes, f.hangs, f.stray, least.c_str());
        faulty |= f.illegal + f.flags + f.crashes + f.hangs + f.stray > 0;
    }
    if (pgn) std::printf("PGN: %s\n", settings.pgn.c_str());
    return settings.strict && faulty ? 1 : 0;
}
