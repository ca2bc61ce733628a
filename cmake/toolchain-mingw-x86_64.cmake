# Cross-build for 64-bit x86 (x64) Windows.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VINTREL_MINGW_PREFIX x86_64-w64-mingw32)
# x64 floats are SSE2's already.
set(VINTREL_MINGW_FLOAT_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
