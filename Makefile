# The two everyday commands: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all build run run-uci test test32 bench match match-smoke net-smoke ladder install uninstall \
  package clean fuzz windows windows-test windows-release

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Installs what is missing (tools/setup), builds only the engine (no GoogleTest
# needed) and starts it: `run` the engine's own dialect (vaskel), `run-uci` the
# standard UCI dialect (vaskel-uci). The set-up and the build speak only on
# standard error, and the build's output only when it fails, so standard output
# carries the engine alone.
define start_engine
	@tools/setup run
	@echo "building the engine..." >&2
	@log=$$(cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) 2>&1 && \
	  cmake --build $(BUILD_DIR) --target $(1) -j $(JOBS) 2>&1) || { echo "$$log" >&2; exit 1; }
	@$(abspath $(BUILD_DIR))/$(1)
endef

run:
	$(call start_engine,vaskel)

run-uci:
	$(call start_engine,vaskel-uci)

# Installs what is missing first (tools/setup), so no test is left out for want of a program.
test:
	tools/setup test
	$(MAKE) build
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

bench: build
	./$(BUILD_DIR)/vaskel bench
	./$(BUILD_DIR)/vaskel_deadline_bench

# Games between two UCI engines (README, "Measuring strength"):
# make match ARGS='--engine1 cmd=build/vaskel-uci --engine2 cmd=/usr/games/stockfish --games 40'
match:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --target vaskel-uci vaskel_match -j $(JOBS)
	./$(BUILD_DIR)/vaskel_match --pgn $(BUILD_DIR)/match.pgn $(ARGS)

# Two very short games against stockfish; fails on any illegal move, flag, crash,
# hang or stray line. At 1+0.01 a long game leaves either engine under 0.1 s, too
# close on a busy machine; stockfish keeps a wider reserve so that it is not the one
# to flag.
MATCH_SMOKE_ARGS = --engine1 cmd=$(BUILD_DIR)/vaskel-uci --engine2 cmd=/usr/games/stockfish \
  --option2 "Move Overhead=20" --games 2 --tc 2+0.02 --strict

match-smoke:
	$(MAKE) match ARGS='$(MATCH_SMOKE_ARGS) $(ARGS)'

# The network's whole chain on a few thousand positions (README, "Training the
# network"): generate them with Debian's stockfish, train, name the file by its
# hash, build the engine with it into a build dir of its own and run its bench.
# Everything lands in NET_SMOKE_DIR; the shipped network is not touched.
NET_SMOKE_DIR ?= build-net-smoke
NET_SMOKE_POSITIONS ?= 3000
NET_SMOKE := $(abspath $(NET_SMOKE_DIR))

net-smoke:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --target vaskel_train_net -j $(JOBS)
	rm -rf $(NET_SMOKE)/nets && mkdir -p $(NET_SMOKE)/nets
	bench/net_data.py $(NET_SMOKE)/positions.txt --positions $(NET_SMOKE_POSITIONS) --seed 1 --depth 4
	./$(BUILD_DIR)/vaskel_train_net --batch 256 $(NET_SMOKE)/trained.net 4 $(NET_SMOKE)/positions.txt
	net=$(NET_SMOKE)/nets/$$(sha256sum $(NET_SMOKE)/trained.net | cut -c1-12).net && \
	  mv $(NET_SMOKE)/trained.net $$net && \
	  cmake -S . -B $(NET_SMOKE)/build -DCMAKE_BUILD_TYPE=Release -DVASKEL_TESTS=OFF \
	    -DVASKEL_NET_FILE=$$net $(CMAKE_FLAGS)
	cmake --build $(NET_SMOKE)/build --target vaskel -j $(JOBS)
	$(NET_SMOKE)/build/vaskel bench

# Strong at 10+0.1 against Debian's engines and stockfish's limited levels,
# GAMES each, one game at a time, and a table (README, "Measuring strength").
# LADDER_LOCK=FILE makes each opponent's match wait for, and hold, that lock.
GAMES ?= 20

ladder:
	tools/setup ladder
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --target vaskel-uci vaskel_match -j $(JOBS)
	BUILD_DIR=$(BUILD_DIR) bench/ladder.sh $(GAMES) $(OPPONENTS)

# Installs vaskel and vaskel-uci into $(PREFIX)/bin, their manual pages into
# $(PREFIX)/share/man/man6, the licence and notices into $(PREFIX)/share/doc/vaskel,
# and polyglot's settings for xboard into $(PREFIX)/share/vaskel/vaskel.ini, naming
# the engine by its full path (CMakeLists.txt writes them). /usr/local needs root.
install:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --target vaskel vaskel-uci -j $(JOBS)
	cmake --install $(BUILD_DIR) --prefix $(abspath $(PREFIX))

# Removes what `make install` put under the same PREFIX.
INSTALLED_FILES = bin/vaskel bin/vaskel-uci share/man/man6/vaskel.6 share/man/man6/vaskel-uci.6 \
  share/doc/vaskel/LICENSE share/doc/vaskel/NOTICES share/vaskel/vaskel.ini

uninstall:
	rm -f $(addprefix $(abspath $(PREFIX))/,$(INSTALLED_FILES))
	rmdir $(abspath $(PREFIX))/share/doc/vaskel $(abspath $(PREFIX))/share/vaskel 2>/dev/null || true

# A Debian package of what `make install` installs, with the programs under
# /usr/games as Debian keeps its games: PACKAGE_DIR/vaskel_VERSION_ARCH.deb.
# Install it with `apt-get install ./PACKAGE_DIR/vaskel_*.deb` (as root).
PACKAGE_DIR ?= build-package

package:
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DVASKEL_TESTS=OFF \
	  -DVASKEL_INSTALL_BINDIR=games $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_DIR) --target vaskel vaskel-uci -j $(JOBS)
	cd $(PACKAGE_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)

# --- 32-bit x86 Linux -----------------------------------------------------------
# A static build with Debian's i686 GCC into I686_DIR, its tests run under
# qemu-i386 (qemu-user). Nothing is left out: the tests start the 32-bit engine
# through a script that hands it to qemu-i386, and they start stockfish and
# polyglot as the 64-bit programs they are, which the kernel runs as usual.
I686_DIR ?= build-i686

test32:
	cmake -S . -B $(I686_DIR) --toolchain cmake/i686-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(I686_DIR) -j $(JOBS)
	cd $(I686_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# Fuzzing with libFuzzer (clang): both targets, FUZZ_SECONDS each.
FUZZ_SECONDS ?= 60

fuzz:
	JOBS=$(JOBS) fuzz/run $(FUZZ_SECONDS)

# --- Windows -------------------------------------------------------------------
# Static cross builds with mingw-w64: x86-64 into WIN64_DIR, 32-bit x86 into
# WIN32_DIR. The tests run the 64-bit build under Wine.
WIN64_DIR ?= build-win64
WIN32_DIR ?= build-win32
WINE ?= $(shell command -v wine64 || command -v wine)
# The move-generator comparison drives a Linux program, which Windows cannot start;
# the console tests get a run of their own. The two tests that feed megabytes of
# blanks through the poll take minutes under Wine's byte-by-byte reads, so they run
# on Linux only.
WINDOWS_LINUX_ONLY := Reliability.LongBlanksAndWordsDuringASearchDelayStopOnlyBriefly
WINDOWS_LINUX_ONLY := $(WINDOWS_LINUX_ONLY):PollStop.WhatThePollKeepsIsBoundedAndALongWordNeverTurnsIntoStop
WINDOWS_TEST_FILTER ?= -Differential.*:ConsoleInput.*:$(WINDOWS_LINUX_ONLY)

windows:
	cmake -S . -B $(WIN64_DIR) --toolchain cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release -DVASKEL_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(WIN64_DIR) -j $(JOBS)
	cmake -S . -B $(WIN32_DIR) --toolchain cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release -DVASKEL_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(WIN32_DIR) -j $(JOBS)

# A zip for Windows users: both programs for 64-bit and 32-bit Windows, stripped,
# with README-Windows.txt, the licence and the notices in Windows' line ends:
# WINDOWS_RELEASE_DIR/vaskel-VERSION-windows.zip.
VERSION := $(shell sed -n '/^project/s/.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
WINDOWS_RELEASE_DIR ?= build-windows-release
WINDOWS_RELEASE := $(abspath $(WINDOWS_RELEASE_DIR))/vaskel-$(VERSION)-windows

windows-release: windows
	rm -rf $(WINDOWS_RELEASE) $(WINDOWS_RELEASE).zip
	mkdir -p $(WINDOWS_RELEASE)/64-bit $(WINDOWS_RELEASE)/32-bit
	for program in vaskel-uci vaskel; do \
	  x86_64-w64-mingw32-strip -o $(WINDOWS_RELEASE)/64-bit/$$program.exe $(WIN64_DIR)/$$program.exe && \
	  i686-w64-mingw32-strip -o $(WINDOWS_RELEASE)/32-bit/$$program.exe $(WIN32_DIR)/$$program.exe || exit 1; \
	done
	sed 's/$$/\r/' README-Windows.txt > $(WINDOWS_RELEASE)/README-Windows.txt
	sed 's/$$/\r/' LICENSE > $(WINDOWS_RELEASE)/LICENSE.txt
	sed 's/$$/\r/' NOTICES > $(WINDOWS_RELEASE)/NOTICES.txt
	cd $(dir $(WINDOWS_RELEASE)) && zip -r -X -q $(notdir $(WINDOWS_RELEASE)).zip $(notdir $(WINDOWS_RELEASE))
	zip -sf $(WINDOWS_RELEASE).zip

windows-test: windows
	cmake -S . -B $(WIN64_DIR) -DVASKEL_TESTS=ON
	cmake --build $(WIN64_DIR) --target vaskel_tests -j $(JOBS)
	# The Linux build's answer to the script that the Windows build must repeat.
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --target vaskel -j $(JOBS)
	$(abspath $(BUILD_DIR))/vaskel < tests/platform/engine_script.txt > $(WIN64_DIR)/engine_script_linux.txt
	# Wine makes its prefix on first use, in the background: a program that starts
	# another before that is done fails to. Make it first and wait for it.
	WINEDEBUG=-all $(WINE) wineboot --init >/dev/null 2>&1 && { wineserver -w 2>/dev/null || true; }
	cd $(WIN64_DIR) && WINEDEBUG=-all $(WINE) ./vaskel_tests.exe --gtest_filter='$(WINDOWS_TEST_FILTER)'
	# Wine gives a program a console only when it starts at a terminal: script(1) makes one.
	# Its screen is drawn with escape codes, so the verdict is read from the XML report.
	cd $(WIN64_DIR) && rm -f console-tests.xml && WINEDEBUG=-all script -qec \
	  "$(WINE) ./vaskel_tests.exe --gtest_filter='ConsoleInput.*' --gtest_output=xml:console-tests.xml" \
	  /dev/null >console-tests.log 2>&1 </dev/null; \
	  if grep -q '<testcase' console-tests.xml && ! grep -q '<failure\|result="skipped"' console-tests.xml; \
	  then echo "console tests passed"; else cat console-tests.xml console-tests.log; false; fi
