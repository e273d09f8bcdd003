#!/usr/bin/env bash
# What `make test` needs, found before anything is built: on Debian, the
# packages that are missing are installed (as root, with apt-get, saying
# which) unless TELEFONSZAMLA_INSTALL=no; otherwise, or on another system,
# it stops at once with the one command to run. The page's npm packages
# need the npm registry only when web/node_modules/ does not already hold
# what web/package-lock.json pins. For make run, only the tools that build
# the program are looked for, and a missing one is named with the command
# that installs it.
#   test_setup.sh run | test [web]    (web: the page is built and tested too)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = run ]; then
  missing=()
  for tool in cmake ninja c++ make; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "make run needs ${missing[*]}, which this machine lacks; on Debian and Ubuntu:"
    echo "  sudo apt-get update && sudo apt-get install cmake ninja-build g++ make"
    exit 1
  fi
  exit 0
fi
with_web=${2:-}

# clang and its fuzzing runtime of one version; lintian and groff check the
# packages and the manual pages; strace fails chosen system calls; mount
# makes small file systems and locales' localedef a Latin-2 locale; mingw-w64
# builds the Windows program and wine runs it; the cross compilers build the
# program for 64-bit and 32-bit ARM, 32-bit x86, the big-endian s390x and
# 64-bit RISC-V, and qemu-user runs them; LLVM's C++ library builds it as on
# macOS and the BSDs; emscripten builds the page, whose terminal component npm
# brings (pinned in web/package-lock.json), and chromium runs it.
packages=(cmake ninja-build g++ clang-14 libclang-rt-14-dev clang-format clang-tidy make
  libgtest-dev python3 tmux procps util-linux mount locales valgrind strace lintian groff-base
  git gzip g++-mingw-w64-x86-64-posix wine64 g++-aarch64-linux-gnu g++-i686-linux-gnu
  g++-s390x-linux-gnu g++-arm-linux-gnueabihf g++-riscv64-linux-gnu qemu-user-static
  libc++-14-dev libc++abi-14-dev)
if [ -n "$with_web" ]; then
  packages+=(emscripten chromium)
  # Node.js and npm from Debian, unless the machine has them already in
  # another form (a node that brings its own npm conflicts with Debian's).
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

if ! command -v dpkg >/dev/null || ! command -v apt-get >/dev/null; then
  # Not Debian: the tools by the names the tests call them.
  missing=()
  for tool in cmake ninja g++ clang++-14 clang-format clang-tidy python3 tmux strace valgrind \
    groff lintian git x86_64-w64-mingw32-g++-posix aarch64-linux-gnu-g++ qemu-aarch64-static; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  if [ -n "$with_web" ]; then
    for tool in emcc node npm chromium; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "make test needs these tools, which this machine lacks: ${missing[*]}"
    echo "(the Debian packages that bring them are listed in tools/test_setup.sh)"
    exit 1
  fi
else
  missing=()
  for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    if [ "$(id -u)" != 0 ] || [ "${TELEFONSZAMLA_INSTALL:-yes}" = no ]; then
      echo "make test needs ${#missing[@]} packages that this machine lacks; install them with:"
      echo "  sudo sh -c '$command'"
      exit 1
    fi
    echo "make test installs the ${#missing[@]} packages this machine lacks: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi

if [ -n "$with_web" ] && ! python3 tools/npm_tree_matches.py web; then
  # npm ci will fetch the pinned packages: the registry must answer.
  if ! answer=$(npm ping --fetch-timeout=15000 --fetch-retries=0 2>&1); then
    echo "the page's packages come from the npm registry, which does not answer here:"
    printf '%s\n' "$answer" | grep -m 1 -i -E 'reason|error' | sed 's/^/  npm: /' || true
    if printf '%s' "$answer" | grep -q -i -E 'certificate|CERT_'; then
      echo "  behind a proxy with a certificate authority of its own, give npm its"
      echo "  certificate: npm config set cafile /path/to/proxy-ca.pem"
    fi
    echo "  or copy web/node_modules/ from a machine that has them (make web there),"
    echo "  or run every test but the page's: make test WEB_TESTS="
    exit 1
  fi
fi
echo "make test: everything it needs is here"
