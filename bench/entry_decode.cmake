kivo_bench(entry_decode
  SOURCES entry_decode.cpp
  DEPS kivo_bench_support kivo_session simdjson::simdjson)
