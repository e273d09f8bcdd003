# The two commands of the project: `make run` and `make test`.
BUILD_DIR ?= build
RUN_DIR ?= $(BUILD_DIR)-run
SANITIZE_DIR ?= $(BUILD_DIR)-sanitize
FUZZ_DIR ?= $(BUILD_DIR)-fuzz
BENCH_DIR ?= $(BUILD_DIR)-bench
PACKAGE_DIR ?= $(BUILD_DIR)-package
INSTALL_DIR ?= $(BUILD_DIR)-install
WINDOWS_DIR ?= $(BUILD_DIR)-windows
WEB_DIR ?= $(BUILD_DIR)-web
WEB_PORT ?= 8000
# Empty: make test neither builds nor tests the page (its packages come from
# the npm registry, which a machine with no network cannot reach).
WEB_TESTS ?= yes
# Other machines, cross-compiled and run under qemu-user; and this machine
# with LLVM's C++ library, tested the same way (build-libcxx).
CROSS_TARGETS ?= aarch64-linux-gnu i686-linux-gnu s390x-linux-gnu arm-linux-gnueabihf riscv64-linux-gnu
FUZZ_SECONDS ?= 30
BUILD_TYPE ?= RelWithDebInfo
CLANGXX ?= clang++-14
# A toolchain file counts only when its build folder is made; given again
# to a folder made already, CMake would warn that it went unused.
toolchain = $(if $(wildcard $(1)/CMakeCache.txt),,-DCMAKE_TOOLCHAIN_FILE=$(2))
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
SOURCES = $(shell find src tests tools bench -name '*.cpp' -o -name '*.h')

.PHONY: all build build-sanitize run install uninstall package windows cross web web-serve test \
  setup test-only lint fuzz bench clean

all: build

# The program and every test, warnings as errors.
build:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DTELEFONSZAMLA_WERROR=ON >/dev/null
	cmake --build $(BUILD_DIR)

# Builds the program alone and runs it on the call log in sample/; it writes
# sample/percek.txt. A failure of the program is reported by make, with
# make's own exit code: run the program directly to see its own.
run:
	@tools/test_setup.sh run
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DTELEFONSZAMLA_TESTS=OFF >/dev/null
	cmake --build $(RUN_DIR) --target telefonszamla
	cd sample && ../$(RUN_DIR)/src/telefonszamla

# Installs the program, its manual pages and its documents under PREFIX
# (below DESTDIR, when given, for staging), from a build folder of its own,
# whose install_manifest.txt lists them; where they went is recorded beside it.
install:
	cmake -S . -B $(INSTALL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTELEFONSZAMLA_TESTS=OFF >/dev/null
	cmake --build $(INSTALL_DIR)
	DESTDIR="$(if $(DESTDIR),$(abspath $(DESTDIR)))" cmake --install $(INSTALL_DIR) --prefix $(PREFIX)
	@cd "$(if $(DESTDIR),$(abspath $(DESTDIR)))$(PREFIX)" && pwd > $(abspath $(INSTALL_DIR))/installed_prefix
	@printf '%s\n' "$(if $(DESTDIR),$(abspath $(DESTDIR)))" > $(INSTALL_DIR)/installed_destdir

# Removes exactly what the last make install put in place, where it put it
# (below the DESTDIR it was given), and the folders under its prefix that it
# leaves empty; refuses when told another DESTDIR, and when there is no
# record of an install.
uninstall:
	@test -f $(INSTALL_DIR)/install_manifest.txt -a -f $(INSTALL_DIR)/installed_destdir || \
	  { echo "nothing to uninstall: no record of an install in $(INSTALL_DIR)"; exit 1; }
	@recorded=$$(cat $(INSTALL_DIR)/installed_destdir); \
	if [ -n "$(DESTDIR)" ] && [ "$(abspath $(DESTDIR))" != "$$recorded" ]; then \
	  echo "the last install went to DESTDIR=$${recorded:-(none)}, not $(abspath $(DESTDIR)): nothing removed"; \
	  exit 1; fi; \
	prefix=$$(cat $(INSTALL_DIR)/installed_prefix); removed=0; \
	while IFS= read -r file || [ -n "$$file" ]; do \
	  [ -e "$$recorded$$file" ] || [ -L "$$recorded$$file" ] || continue; \
	  rm -f "$$recorded$$file" && removed=$$((removed + 1)); folder=$$(dirname "$$recorded$$file"); \
	  while [ "$$folder" != "$$prefix" ] && [ "$${folder#$$prefix/}" != "$$folder" ] && \
	    rmdir "$$folder" 2>/dev/null; do folder=$$(dirname "$$folder"); done; \
	done < $(INSTALL_DIR)/install_manifest.txt; \
	rm -f $(INSTALL_DIR)/install_manifest.txt $(INSTALL_DIR)/installed_prefix \
	  $(INSTALL_DIR)/installed_destdir; \
	echo "uninstalled $$removed files from $$prefix"

# A Debian package and a tar archive, in $(PACKAGE_DIR), with the Linux
# tools alone; and a zip of the Windows program in $(WINDOWS_DIR) when
# mingw-w64 is there (make test and CI always make and check all three).
package:
	cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTELEFONSZAMLA_TESTS=OFF -DTELEFONSZAMLA_DEBIAN_FILES=ON >/dev/null
	cmake --build $(PACKAGE_DIR)
	cd $(PACKAGE_DIR) && cpack
	@if command -v aarch64-linux-gnu-g++ >/dev/null; then \
	  cmake -S . -B $(PACKAGE_DIR)-arm64 -G Ninja \
	    $(call toolchain,$(PACKAGE_DIR)-arm64,cmake/aarch64-linux-gnu.cmake) \
	    -DCMAKE_BUILD_TYPE=Release -DTELEFONSZAMLA_TESTS=OFF -DTELEFONSZAMLA_DEBIAN_FILES=ON \
	    >/dev/null && cmake --build $(PACKAGE_DIR)-arm64 && cd $(PACKAGE_DIR)-arm64 && cpack -G DEB; \
	else echo "no aarch64 cross compiler: the arm64 package is not made"; fi
	@if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then \
	  $(MAKE) --no-print-directory windows && cd $(WINDOWS_DIR) && cpack; \
	else echo "no mingw-w64: the Windows zip is not made"; fi

# The Windows program, cross-compiled with mingw-w64 and linked statically:
# $(WINDOWS_DIR)/src/telefonszamla.exe, with the unit tests of its pure parts.
windows:
	cmake -S . -B $(WINDOWS_DIR) -G Ninja \
	  $(call toolchain,$(WINDOWS_DIR),cmake/mingw-w64-x86_64.cmake) \
	  -DCMAKE_BUILD_TYPE=Release -DTELEFONSZAMLA_WERROR=ON >/dev/null
	cmake --build $(WINDOWS_DIR)

# The page that runs the program in the browser: $(WEB_DIR)/site, static
# files any host can serve. Debian's emscripten finds its helpers on the
# system's node module path; the terminal component comes from npm, pinned
# in web/package-lock.json.
web:
	python3 tools/npm_tree_matches.py web || (cd web && npm ci --no-audit --no-fund >/dev/null)
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_DIR) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release -DTELEFONSZAMLA_TESTS=OFF >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_DIR)
	rm -rf $(WEB_DIR)/site && mkdir -p $(WEB_DIR)/site
	cp web/index.html web/main.js web/worker.js web/sw.js web/manifest.webmanifest web/icon.svg \
	  $(WEB_DIR)/src/telefonszamla.js sample/hivasok.txt \
	  web/node_modules/@xterm/xterm/lib/xterm.js web/node_modules/@xterm/xterm/css/xterm.css \
	  web/node_modules/@xterm/addon-fit/lib/addon-fit.js $(WEB_DIR)/site/
	cp LICENSE $(WEB_DIR)/site/LICENSE.txt
	cp README.md $(WEB_DIR)/site/README.md
	cp web/node_modules/@xterm/xterm/LICENSE $(WEB_DIR)/site/LICENSE-xterm.txt
	@echo "the page: $(WEB_DIR)/site ($$(du -sk $(WEB_DIR)/site | cut -f1) KB)"

# Serves the page on 127.0.0.1 for trying it.
web-serve: web
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_DIR)/site $(WEB_PORT)

# The program and its unit tests for 64-bit and 32-bit ARM, 32-bit x86,
# the big-endian s390x and 64-bit RISC-V, each in build-<target>, linked
# statically; and with clang and LLVM's C++ library (libc++, as on macOS and
# the BSDs) in build-libcxx.
cross:
	@for target in $(CROSS_TARGETS) libcxx; do \
	  toolchain=-DCMAKE_TOOLCHAIN_FILE=cmake/$$target.cmake; \
	  [ -f $(BUILD_DIR)-$$target/CMakeCache.txt ] && toolchain=; \
	  cmake -S . -B $(BUILD_DIR)-$$target -G Ninja $$toolchain \
	    -DCMAKE_BUILD_TYPE=Release -DTELEFONSZAMLA_WERROR=ON >/dev/null && \
	  cmake --build $(BUILD_DIR)-$$target || exit 1; \
	done

# The same program and tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, halting on the first report.
build-sanitize:
	CXX=$(CLANGXX) cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DTELEFONSZAMLA_WERROR=ON -DTELEFONSZAMLA_SANITIZE=address,undefined >/dev/null
	cmake --build $(SANITIZE_DIR)

# What make test needs, found (and on Debian, as root, installed) before
# anything is built; TELEFONSZAMLA_INSTALL=no installs nothing.
setup:
	@tools/test_setup.sh test $(if $(WEB_TESTS),web)

# Every test, on the plain build and again on the sanitized one; the
# Windows build under wine; the packages, checked and run; two builds from
# different folders compared; then the format and static checks. The set-up
# comes first; test-only runs the rest without it.
test: setup
	@$(MAKE) --no-print-directory test-only

test-only: build build-sanitize windows cross $(if $(WEB_TESTS),web) package
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)
	tests/windows/run_under_wine.sh $(WINDOWS_DIR)
	$(if $(WEB_TESTS),tests/web/run_under_node.sh $(WEB_DIR),@echo "WEB_TESTS is empty: the page and the WebAssembly program are not tested")
	$(if $(WEB_TESTS),tests/web/offline_packages.sh $(WEB_DIR))
	@printf '%s\n' $(CROSS_TARGETS) libcxx | xargs -P 3 -I{} sh -c \
	  'tests/cross/run_under_qemu.sh $(BUILD_DIR)-{} > $(BUILD_DIR)-{}/qemu-tests.log 2>&1 \
	   && echo "{}: unit and pipe tests passed" \
	   || { cat $(BUILD_DIR)-{}/qemu-tests.log; echo "{}: FAILED"; exit 1; }'
	tests/cross/cpu_models.sh $(BUILD_DIR)
	python3 tests/package/check_package.py $(PACKAGE_DIR) $(WINDOWS_DIR) $(PACKAGE_DIR)-arm64
	tests/package/reproducible.sh
	tests/package/version.sh
	tests/package/install.sh
	$(MAKE) --no-print-directory lint

# clang-tidy reads the Linux build's commands, so the Windows and web files are
# checked by the warnings of the mingw build instead.
lint: build
	@clang-format --dry-run --Werror $(SOURCES)
	@find src tools -name '*.cpp' -not -path 'src/platform/windows/*' -not -path 'src/platform/web/*' | xargs -P $(JOBS) -n 1 clang-tidy -p $(BUILD_DIR) --quiet 2>/dev/null
	@echo "format and static checks: clean"

# Each fuzz target for FUZZ_SECONDS, with the sanitizers, from the seeds in
# tests/fuzz/seeds; a crash or a report fails.
fuzz:
	CXX=$(CLANGXX) cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DTELEFONSZAMLA_TESTS=OFF -DTELEFONSZAMLA_FUZZ=ON \
	  -DTELEFONSZAMLA_SANITIZE=address,undefined >/dev/null
	cmake --build $(FUZZ_DIR)
	tests/fuzz/run_fuzzers.sh $(FUZZ_DIR)/tests/fuzz $(FUZZ_SECONDS)

# An optimised build, the six-byte micro benchmarks and the whole program on
# generated logs against mawk, wc -l and cat, with the goals.
bench:
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTELEFONSZAMLA_TESTS=OFF -DTELEFONSZAMLA_BENCH=ON >/dev/null
	cmake --build $(BENCH_DIR)
	python3 bench/run_bench.py $(BENCH_DIR)

clean:
	rm -rf $(BUILD_DIR) $(RUN_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(BENCH_DIR) $(PACKAGE_DIR) \
	  $(INSTALL_DIR) $(WINDOWS_DIR) $(WEB_DIR) $(addprefix $(BUILD_DIR)-,$(CROSS_TARGETS) libcxx) $(PACKAGE_DIR)-arm64
