# What both Windows cross-builds share, with Debian's mingw-w64 (posix
# threads). Included by toolchain-mingw-i686.cmake and
# toolchain-mingw-x86_64.cmake once they have set CMAKE_SYSTEM_PROCESSOR,
# VINTREL_MINGW_PREFIX (the tools' and the environment's prefix) and
# VINTREL_MINGW_FLOAT_FLAGS.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VINTREL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VINTREL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VINTREL_MINGW_PREFIX}-windres)
set(CMAKE_DLLTOOL ${VINTREL_MINGW_PREFIX}-dlltool)

# Only the cross environment's headers and libraries; host programs stay usable.
set(CMAKE_FIND_ROOT_PATH /usr/${VINTREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No contraction into fused operations: it would change the snowfall's
# 32-bit arithmetic.
set(CMAKE_C_FLAGS_INIT "${VINTREL_MINGW_FLOAT_FLAGS} -ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "${VINTREL_MINGW_FLOAT_FLAGS} -ffp-contract=off")

# One self-contained file: the C and C++ runtimes linked in, system DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# -O2 for the release build: -O3 buys nothing for this program and makes
# GCC 12 report false maybe-uninitialized warnings inside stb_image.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the release build")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the release build")
