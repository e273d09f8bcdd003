# The two commands of the project: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all build run test bench clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	cmake --build $(BUILD_DIR)

# Runs the program on the call log in sample/; it writes sample/percek.txt.
run: build
	cd sample && ../$(BUILD_DIR)/src/telefonszamla

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure

# An optimised build, the six-byte micro benchmarks and the whole program on
# generated logs against mawk, wc -l and cat.
bench:
	cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTELEFONSZAMLA_TESTS=OFF -DTELEFONSZAMLA_BENCH=ON >/dev/null
	cmake --build $(BUILD_DIR)-bench
	python3 bench/run_bench.py $(BUILD_DIR)-bench

clean:
	rm -rf $(BUILD_DIR)
