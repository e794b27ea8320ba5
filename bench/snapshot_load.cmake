kivo_bench(snapshot_load
  SOURCES snapshot_load.cpp
  DEPS kivo_bench_support kivo_desktop_snapshot kivo_desktop_context kivo_session_index)
