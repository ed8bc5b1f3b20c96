# Toolchain for the 32-bit Windows programs: mingw-w64 for i686, POSIX thread model, static.
set(TARVIMEK_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
