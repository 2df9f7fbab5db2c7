# Google Benchmark and SQLite for the Windows benchmarks, built from the Debian sources that
# `scripts/setup.sh windows-bench` unpacks into the build folder (Debian ships neither for Windows).

set(ORV_THIRD_PARTY ${CMAKE_BINARY_DIR}/third_party)
set(ORV_BENCHMARK_SOURCE ${ORV_THIRD_PARTY}/benchmark CACHE PATH "Google Benchmark's sources")
set(ORV_SQLITE_SOURCE ${ORV_THIRD_PARTY}/sqlite CACHE PATH "The folder of SQLite's sqlite3.c and sqlite3.h")
if(NOT EXISTS ${ORV_BENCHMARK_SOURCE}/CMakeLists.txt OR NOT EXISTS ${ORV_SQLITE_SOURCE}/sqlite3.c)
  message(FATAL_ERROR "The Windows benchmarks need the sources of Google Benchmark (${ORV_BENCHMARK_SOURCE}) and "
                      "SQLite (${ORV_SQLITE_SOURCE}): scripts/setup.sh windows-bench fetches them into "
                      "build-windows-bench/third_party/ and builds there (preset windows-bench)")
endif()

set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
add_subdirectory(${ORV_BENCHMARK_SOURCE} ${CMAKE_BINARY_DIR}/benchmark EXCLUDE_FROM_ALL SYSTEM)
# Its code (1.7.1) passes TCHAR texts to the ANSI calls: it builds only without UNICODE.
target_compile_options(benchmark PRIVATE -UUNICODE -U_UNICODE)

add_library(orv_sqlite3 STATIC EXCLUDE_FROM_ALL ${ORV_SQLITE_SOURCE}/sqlite3.c)
target_include_directories(orv_sqlite3 SYSTEM PUBLIC ${ORV_SQLITE_SOURCE})
add_library(SQLite::SQLite3 ALIAS orv_sqlite3)
