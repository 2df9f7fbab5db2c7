# The Windows build (mingw-w64, cmake --preset windows or windows32): what it links and how its
# programs run here.

enable_language(RC)

# Unicode Win32 entry points everywhere, no min/max macros from <windows.h>, Windows 7 and later.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)

# GoogleTest built for Windows from the sources Debian's googletest package installs.
set(ORV_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${ORV_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# (it defines the GTest::gtest and GTest::gmock targets the test programs link)

# libgcrypt for signatures, from Debian's libgcrypt-mingw-w64-dev (no pkg-config file there).
find_library(ORV_GCRYPT NAMES libgcrypt.a gcrypt REQUIRED)
find_library(ORV_GPG_ERROR NAMES libgpg-error.a gpg-error REQUIRED)
add_library(Libgcrypt::Libgcrypt INTERFACE IMPORTED)
target_link_libraries(Libgcrypt::Libgcrypt INTERFACE ${ORV_GCRYPT} ${ORV_GPG_ERROR} ws2_32)

# The 64-bit test programs run under Wine, in a prefix of the build folder's own (made on first use).
if(CMAKE_SYSTEM_PROCESSOR STREQUAL x86_64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)
endif()
