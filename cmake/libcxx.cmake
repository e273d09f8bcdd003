# This machine's Linux with clang and LLVM's own C++ library (libc++), the
# toolchain of macOS and the BSDs: the code that builds only against GNU's
# library fails here. Nothing emulates anything: the programs run as they are.
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++ -lc++abi")
# GoogleTest is built from its sources with the same library (Debian's
# libgtest-dev is built against GNU's).
set(TELEFONSZAMLA_GTEST_FROM_SOURCE ON CACHE BOOL "")
