# Helpers that give every target of the project the same shape.
#
# orv_library(NAME DIR DEPS... [FOLDERS SUB...])
#                                one static library from the sources of a src/ folder, its ORV_OS folder
#                                (linux/ or windows/), and each named sub-folder with its own ORV_OS folder
# orv_program(TARGET)            gives a program its version: an ELF note on Linux, a VERSIONINFO
#                                resource on Windows (both read back by File_Version_Text)
# orv_program_icon(TARGET SOURCE)
#                                on Windows, the program's icon: SOURCE ("THEME:PATH") drawn by icon_forge
# orv_test(NAME DEPS...)         one GoogleTest program from tests/<NAME>/ and its ORV_OS folder, run by CTest
# orv_fuzz(NAME MAX_LEN [RSS_MB MB] DEPS...)
#                                fuzz/<NAME>_fuzz.cpp: libFuzzer under ORV_FUZZ (inputs up to MAX_LEN
#                                bytes; resident memory past RSS_MB, default libFuzzer's, is a
#                                finding), corpus replay test otherwise
# orv_bench(NAME DEPS...)        bench/<NAME>.cpp as a Google Benchmark program

set(ORV_WARNINGS -Wall -Wextra -Werror)

function(orv_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FOLDERS")
  set(patterns ${dir}/*.cpp ${dir}/${ORV_OS}/*.cpp)
  foreach(folder IN LISTS arg_FOLDERS)
    list(APPEND patterns ${dir}/${folder}/*.cpp ${dir}/${folder}/${ORV_OS}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources)
    # A folder whose code has not been written yet still gives a target to link against.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${arg_UNPARSED_ARGUMENTS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${arg_UNPARSED_ARGUMENTS})
endfunction()

function(orv_program target)
  if(WIN32)
    set(ORV_PROGRAM ${target})
    set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_Version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/src/platform/program/Version.rc.in ${resource} @ONLY)
    target_sources(${target} PRIVATE ${resource})
    return()
  endif()
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/program/Version_Note.cpp)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/platform/program/Version_Note.cpp TARGET_DIRECTORY ${target}
    PROPERTIES COMPILE_DEFINITIONS
    "ORV_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};ORV_VERSION_MINOR=${PROJECT_VERSION_MINOR};ORV_VERSION_PATCH=${PROJECT_VERSION_PATCH}")
endfunction()

function(orv_program_icon target source)
  if(NOT WIN32)
    return()
  endif()
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/${target}.ico)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${ORV_ICON_FORGE} --ico ${source} ${ORV_ICON_THEMES} ${icon}
    DEPENDS ${ORV_ICON_FORGE_DEPENDS}
    COMMENT "Drawing the icon of ${target}"
    VERBATIM)
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_Icon.rc)
  file(WRITE ${resource} "// The icon Explorer shows for ${target}.exe.\n1 ICON \"${icon}\"\n")
  set_source_files_properties(${resource} PROPERTIES OBJECT_DEPENDS ${icon})
  target_sources(${target} PRIVATE ${resource})
endfunction()

function(orv_test name)
  # Tests of what only one platform has live in tests/NAME/${ORV_OS}/.
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp
       ${PROJECT_SOURCE_DIR}/tests/${name}/${ORV_OS}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  # Its own folder too, so that the tests of linux/ and windows/ include the shared fixtures by name.
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/${name})
  target_compile_options(${name}_tests PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${name}_tests PRIVATE ${ARGN} orv_test_main GTest::gtest GTest::gmock)
  orv_program(${name}_tests)
  add_test(NAME ${name} COMMAND ${name}_tests)
  # A Windows program under Wine reaches the Linux file system through drive Z:.
  if(WIN32)
    set(drive Z:)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${ORV_OS}
    ENVIRONMENT "ORV_SOURCE_DIR=${drive}${PROJECT_SOURCE_DIR};ORV_BINARY_DIR=${drive}${PROJECT_BINARY_DIR}")
endfunction()

function(orv_fuzz name max_len)
  cmake_parse_arguments(PARSE_ARGV 2 fuzz "" "RSS_MB" "")
  set(source ${PROJECT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp)
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  set(limits -max_len=${max_len})
  if(fuzz_RSS_MB)
    list(APPEND limits -rss_limit_mb=${fuzz_RSS_MB})
  endif()
  list(JOIN limits " " limit_words)
  if(ORV_FUZZ)
    add_executable(${name}_fuzz ${source})
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name}_fuzz)
    # The seed corpus once through the instrumented program, as a smoke test of the fuzz build.
    add_test(NAME fuzz_${name} COMMAND ${name}_fuzz ${limits} -runs=0 ${corpus})
    set(lsan "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/fuzz/lsan.supp")
    set_tests_properties(fuzz_${name} PROPERTIES ENVIRONMENT "${lsan}")
    # fuzz/run_<name>: a fuzzing session that grows a corpus of its own from the seeds, for example
    # build-fuzz/fuzz/run_decompress -max_total_time=600
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/run_${name}
      CONTENT "#!/bin/sh\ncd \"$(dirname \"$0\")\" && mkdir -p corpus_${name} && export ${lsan} &&\
 exec ./${name}_fuzz ${limit_words} corpus_${name} ${corpus} \"$@\"\n"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    add_executable(${name}_fuzz ${source} ${PROJECT_SOURCE_DIR}/fuzz/Replay_Main.cpp)
    add_test(NAME fuzz_${name} COMMAND ${name}_fuzz ${corpus})
  endif()
  target_compile_options(${name}_fuzz PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${name}_fuzz PRIVATE ${fuzz_UNPARSED_ARGUMENTS})
endfunction()

function(orv_bench name)
  # The Windows build has its own benchmark::benchmark (cmake/Windows_Bench.cmake).
  if(NOT TARGET benchmark::benchmark)
    find_package(benchmark QUIET)
    if(NOT benchmark_FOUND)
      return()
    endif()
  endif()
  add_executable(bench_${name} ${PROJECT_SOURCE_DIR}/bench/${name}.cpp)
  target_compile_options(bench_${name} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(bench_${name} PRIVATE ${ARGN} benchmark::benchmark)
endfunction()
