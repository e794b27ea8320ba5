# The desktop's start to its first painted frame on a generated agent directory, against the
# snapshot load alone, each in a child process of its own.
if(TARGET kivo_desktop_window)
  kivo_bench(startup
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
    DEPS kivo_bench_agent_dir kivo_desktop_window kivo_platform)
endif()
