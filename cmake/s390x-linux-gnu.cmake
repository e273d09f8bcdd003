# s390x Linux, under qemu-s390x-static.
set(CROSS_TRIPLE s390x-linux-gnu)
set(CROSS_QEMU qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
