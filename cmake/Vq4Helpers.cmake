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

# vq4_add_gtest(<name> SOURCES ... LIBS ... [GUI])
# One GoogleTest executable; each test runs in its own scratch directory because the
# library writes its logs into the current directory.
function(vq4_add_gtest name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set(_wd ${CMAKE_BINARY_DIR}/test-work/${name})
  file(MAKE_DIRECTORY ${_wd})
  set(_env "XDG_CONFIG_HOME=${_wd}/xdg;VQ4_SOURCE_DIR=${PROJECT_SOURCE_DIR};VQ4_BINARY_DIR=${CMAKE_BINARY_DIR};VQ4_CONFIG_FILES=${CMAKE_BINARY_DIR}/bin/config_files")
  if(T_GUI)
    # Qt and fontconfig keep process-lifetime caches that LeakSanitizer would report.
    list(APPEND _env "QT_QPA_PLATFORM=offscreen"
         "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
  # gtest_discover_tests loses all but the first ENVIRONMENT entry; running the program through
  # "cmake -E env" hands every variable to discovery and to each test.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${_env}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${_wd}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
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
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS} Threads::Threads)
    set(_wd ${CMAKE_BINARY_DIR}/test-work/${name})
    file(MAKE_DIRECTORY ${_wd})
    add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${F_CORPUS} WORKING_DIRECTORY ${_wd})
  endif()
endfunction()
