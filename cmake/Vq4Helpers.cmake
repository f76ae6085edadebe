# Shared helpers so that every area adds its sources and tests the same way.

# Adds every C++ source under the calling directory (recursively) to a target.
# Areas own their directories; globbing keeps parallel work off shared list files.
function(vq4_glob_sources target)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(_srcs)
    target_sources(${target} PRIVATE ${_srcs})
  endif()
endfunction()

# vq4_add_gtest(<name> SOURCES ... LIBS ... [GUI] [SERIAL] [TIMEOUT <s>] [WHOLE_TIMEOUT <s>])
# One GoogleTest executable; ctest runs each test case as a process of its own, and every such
# process makes and enters a fresh temporary directory of its own (tests/support/test_process),
# so parallel cases never share a file. SERIAL runs the cases while no other test runs.
# Suites named ...Pictures only save pictures for a look by eye; they are not tests and are left
# out (run them with --gtest_filter='*Pictures.*'). Each program also runs once whole, its cases
# shuffled, as the test whole.<name> (label "whole"): a case that leans on what another left in
# the process fails there. TIMEOUT gives each case (and each whole run) more than the usual 300 s, for cases
# that start whole programs again and again; WHOLE_TIMEOUT gives the whole run alone more.
function(vq4_add_gtest name)
  cmake_parse_arguments(T "GUI;SERIAL" "TIMEOUT;WHOLE_TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} vq4_test_process vq4_test_process_gtest
                        GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set(_env "VQ4_SOURCE_DIR=${PROJECT_SOURCE_DIR};VQ4_BINARY_DIR=${CMAKE_BINARY_DIR};VQ4_CONFIG_FILES=${CMAKE_BINARY_DIR}/bin/config_files")
  if(T_GUI)
    # fontconfig keeps process-lifetime caches that LeakSanitizer would report.
    list(APPEND _env "QT_QPA_PLATFORM=offscreen"
         "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
  set(_timeout 300)
  set(_whole_timeout 1200)
  if(T_TIMEOUT)
    set(_timeout ${T_TIMEOUT})
    set(_whole_timeout ${T_TIMEOUT})
  endif()
  if(T_WHOLE_TIMEOUT)
    set(_whole_timeout ${T_WHOLE_TIMEOUT})
  endif()
  set(_props TIMEOUT ${_timeout})
  if(T_SERIAL)
    list(APPEND _props RUN_SERIAL TRUE)
  endif()
  # gtest_discover_tests loses all but the first ENVIRONMENT entry; running the program through
  # "cmake -E env" hands every variable to discovery and to each test.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${_env}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "-*Pictures.*"
    PROPERTIES ${_props})
  set(_whole whole.${name})
  add_test(NAME ${_whole}
           COMMAND ${CMAKE_COMMAND} -E env ${_env} $<TARGET_FILE:${name}>
                   --gtest_shuffle --gtest_random_seed=${VQ4_SHUFFLE_SEED}
                   "--gtest_filter=-*Pictures.*" --gtest_brief=1)
  # Started first (a high cost): a whole program runs longer than any one case.
  set_tests_properties(${_whole} PROPERTIES LABELS whole TIMEOUT ${_whole_timeout} COST 10000)
  if(T_SERIAL)
    set_tests_properties(${_whole} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# vq4_add_fuzz(<name> SOURCES ... LIBS ... CORPUS <dir>)
# With VQ4_FUZZ (clang) a libFuzzer binary; otherwise a replay test that feeds every
# file of the seed corpus to the same entry point.
function(vq4_add_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(VQ4_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS} Threads::Threads)
  else()
    add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS} vq4_test_process Threads::Threads)
    add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${F_CORPUS})
  endif()
endfunction()
