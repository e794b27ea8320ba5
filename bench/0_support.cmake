# Shared helpers of the benchmarks (synthetic transcripts); included before the benchmarks.
add_library(kivo_bench_support STATIC support/text.cpp support/transcript.cpp)
target_include_directories(kivo_bench_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kivo_bench_support PUBLIC kivo_session kivo_json kivo_platform fmt::fmt)
kivo_target_options(kivo_bench_support)

if(KIVO_BUILD_TESTS)
  kivo_test(bench_support_test
    SOURCES support/transcript_test.cpp support/corpus_load_test.cpp
    DEPS kivo_bench_support kivo_json kivo_session)
endif()

# The generated agent directory of the loading benchmarks (sessions and their index).
add_library(kivo_bench_agent_dir STATIC support/agent_dir.cpp)
target_link_libraries(kivo_bench_agent_dir PUBLIC kivo_bench_support kivo_session_index)
kivo_target_options(kivo_bench_agent_dir)
