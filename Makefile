# The two everyday commands: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build run test bench clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/vaskel

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD_DIR)/vaskel_bench

clean:
	rm -rf $(BUILD_DIR)

# Fuzzing with libFuzzer (clang): both targets, FUZZ_SECONDS each.
FUZZ_SECONDS ?= 60

.PHONY: fuzz

fuzz:
	JOBS=$(JOBS) fuzz/run $(FUZZ_SECONDS)
