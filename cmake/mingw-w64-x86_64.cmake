# Toolchain for 64-bit Windows programs from the same sources: mingw-w64 for x86_64.
# Used where only a 64-bit Wine can run the tests.
set(TARVIMEK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
