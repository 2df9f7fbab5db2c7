# Cross-compiles for 64-bit Windows with mingw-w64 (posix thread model, for std::thread). The test
# programs run under Wine through the emulator below, so CTest starts them like native programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORV_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
