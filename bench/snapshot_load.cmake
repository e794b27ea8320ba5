kivo_bench(snapshot_load
  SOURCES snapshot_load.cpp
  DEPS kivo_bench_agent_dir kivo_desktop_snapshot kivo_desktop_context kivo_session_index)
