# 32-bit ARM Linux with hardware floating point (the Raspberry Pi's), under
# qemu-arm-static.
set(CROSS_TRIPLE arm-linux-gnueabihf)
set(CROSS_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
