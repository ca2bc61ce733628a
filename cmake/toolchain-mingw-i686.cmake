# Cross-build for 32-bit x86 Windows.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VINTREL_MINGW_PREFIX i686-w64-mingw32)
# SSE2 scalar floats: x87 excess precision would change the snowfall's
# 32-bit arithmetic.
set(VINTREL_MINGW_FLOAT_FLAGS "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
