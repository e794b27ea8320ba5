kivo_bench(index_rebuild
  SOURCES index_rebuild.cpp
  DEPS kivo_bench_support kivo_session_index kivo_session_sqlite kivo_session SQLite::SQLite3)
