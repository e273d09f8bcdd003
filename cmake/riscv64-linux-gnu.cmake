# 64-bit RISC-V Linux, under qemu-riscv64-static.
set(CROSS_TRIPLE riscv64-linux-gnu)
set(CROSS_QEMU qemu-riscv64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
