# The desktop's start to its first painted frame on a generated agent directory, against the
# snapshot load alone, each in a child process of its own.
if(TARGET kivo_desktop_window)
  kivo_bench(startup
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
    DEPS kivo_bench_agent_dir kivo_desktop_window kivo_platform)
  # The floor of a process's start: a program of the C library alone, spawned the same way.
  add_executable(startup_entry_clock ${CMAKE_CURRENT_LIST_DIR}/support/entry_clock.c)
  add_dependencies(startup startup_entry_clock)
  target_compile_definitions(startup PRIVATE "KIVO_ENTRY_CLOCK=\"$<TARGET_FILE:startup_entry_clock>\"")
endif()
