# Cross-build for 64-bit x86 (x64) Windows with Debian's mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VINTREL_MINGW_PREFIX x86_64-w64-mingw32)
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

# x64 floats are SSE2's already; no contraction into fused operations,
# which would change the snowfall's 32-bit arithmetic.
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

# One self-contained file: the C and C++ runtimes linked in, system DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# -O2 for the release build, as for 32-bit x86 (toolchain-mingw-i686.cmake).
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the release build")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the release build")
