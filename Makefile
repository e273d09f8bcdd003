# The two commands of the project: `make run` and `make test`.
BUILD_DIR ?= build
SANITIZE_DIR ?= $(BUILD_DIR)-sanitize
FUZZ_DIR ?= $(BUILD_DIR)-fuzz
FUZZ_SECONDS ?= 30
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
SOURCES = $(shell find src tests tools bench -name '*.cpp' -o -name '*.h')

.PHONY: all build build-sanitize run test lint fuzz bench clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	cmake --build $(BUILD_DIR)

# Runs the program on the call log in sample/; it writes sample/percek.txt.
run: build
	cd sample && ../$(BUILD_DIR)/src/telefonszamla

# The same program and tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, halting on the first report.
build-sanitize:
	CXX=clang++ cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DTELEFONSZAMLA_SANITIZE=address,undefined >/dev/null
	cmake --build $(SANITIZE_DIR)

# Every test, on the plain build and again on the sanitized one, then the
# format and static checks.
test: build build-sanitize
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory lint

lint: build
	@clang-format --dry-run --Werror $(SOURCES)
	@find src tools -name '*.cpp' | xargs -P $(JOBS) -n 1 clang-tidy -p $(BUILD_DIR) --quiet 2>/dev/null
	@echo "format and static checks: clean"

# Each fuzz target for FUZZ_SECONDS, with the sanitizers, from the seeds in
# tests/fuzz/seeds; a crash or a report fails.
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DTELEFONSZAMLA_TESTS=OFF -DTELEFONSZAMLA_FUZZ=ON \
	  -DTELEFONSZAMLA_SANITIZE=address,undefined >/dev/null
	cmake --build $(FUZZ_DIR)
	tests/fuzz/run_fuzzers.sh $(FUZZ_DIR)/tests/fuzz $(FUZZ_SECONDS)

# An optimised build, the six-byte micro benchmarks and the whole program on
# generated logs against mawk, wc -l and cat.
bench:
	cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTELEFONSZAMLA_TESTS=OFF -DTELEFONSZAMLA_BENCH=ON >/dev/null
	cmake --build $(BUILD_DIR)-bench
	python3 bench/run_bench.py $(BUILD_DIR)-bench

clean:
	rm -rf $(BUILD_DIR)
