# Shared helpers for the project's targets.

# Each target's sources are compiled in batches of eight (a unity build): most of a compile
# is the templates every source instantiates, and a batch instantiates them once. Names private
# to a source file must therefore be unique within its target.
option(KIVO_UNITY_BUILD "Compile each target's sources in batches" ON)

function(kivo_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${KIVO_UNITY_BUILD})
  if(KIVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(KIVO_SANITIZE)
    # GCC's maybe-uninitialized analysis gives false alarms on instrumented code.
    target_compile_options(${target} PRIVATE -fsanitize=${KIVO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer
                                             -Wno-maybe-uninitialized)
    target_link_options(${target} PRIVATE -fsanitize=${KIVO_SANITIZE})
  endif()
endfunction()

# kivo_library(<name> SOURCES ... DEPS ... PRIVATE_DEPS ...): one static library per source
# folder. DEPS are what its headers need (passed on to users); PRIVATE_DEPS only its sources.
# Headers are included as "<folder>/<file>.hpp" from src/; which folder may include which
# is checked by cmake/check_layers.cmake.
function(kivo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder whose sources have not arrived yet: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  kivo_target_options(${name})
endfunction()

# kivo_test(<name> SOURCES ... DEPS ...): one GoogleTest binary, run by CTest with a
# scratch home so no test touches the user's real files.
function(kivo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kivo_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  kivo_target_options(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KIVO_TEST_BINARY_DIR=${CMAKE_CURRENT_BINARY_DIR}"
    TIMEOUT 600)
endfunction()

# kivo_bench(<name> SOURCES ... DEPS ...): a Google Benchmark binary (never run by CTest).
function(kivo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  kivo_target_options(${name})
endfunction()
