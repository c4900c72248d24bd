# 32-bit x86 build on an x86-64 Debian host: g++ -m32 (g++-multilib), libraries from Debian's i386
# packages (/usr/lib/i386-linux-gnu), programs run under qemu-i386-static (qemu-user-static) because
# the host cannot run i386 programs itself. SSE2 arithmetic keeps floating-point results the same as
# in the 64-bit build (no x87 extended precision). Large-file interfaces throughout: without them
# readdir and stat fail with EOVERFLOW on file systems with 64-bit inode numbers.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

if(NOT CMAKE_C_COMPILER)
    set(CMAKE_C_COMPILER gcc)
endif()
if(NOT CMAKE_CXX_COMPILER)
    set(CMAKE_CXX_COMPILER g++)
endif()

set(VL_I386_FLAGS "-m32 -mfpmath=sse -msse2 -D_FILE_OFFSET_BITS=64")
set(CMAKE_C_FLAGS_INIT "${VL_I386_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${VL_I386_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# Finds i386 libraries and their arch-specific headers (tiffconf.h, jconfig.h), never the x86-64 ones.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

find_program(VL_QEMU_I386 qemu-i386-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VL_QEMU_I386} -L /)
