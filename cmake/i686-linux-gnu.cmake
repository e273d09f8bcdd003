# 32-bit x86 Linux, under qemu-i386-static.
set(CROSS_TRIPLE i686-linux-gnu)
set(CROSS_QEMU qemu-i386-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
