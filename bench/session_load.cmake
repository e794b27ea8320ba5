kivo_bench(session_load
  SOURCES session_load.cpp
  DEPS kivo_bench_support kivo_session simdjson::simdjson)
