kivo_bench(json_parse
  SOURCES json_parse.cpp
  DEPS kivo_bench_support kivo_json simdjson::simdjson)
