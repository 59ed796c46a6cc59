# The two everyday commands: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all build run test bench install clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds only the engine (no GoogleTest needed) and starts it. The build's own
# output is shown only when it fails, so standard output carries the engine alone.
run:
	@echo "building the engine..." >&2
	@log=$$(cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) 2>&1 && \
	  cmake --build $(BUILD_DIR) --target vaskel -j $(JOBS) 2>&1) || { echo "$$log" >&2; exit 1; }
	@$(abspath $(BUILD_DIR))/vaskel

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

bench: build
	./$(BUILD_DIR)/vaskel_bench
	./$(BUILD_DIR)/vaskel_deadline_bench

# Installs vaskel and vaskel-uci into $(PREFIX)/bin.
install:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --target vaskel vaskel-uci -j $(JOBS)
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD_DIR)
