kivo_bench(long_line_load
  SOURCES long_line_load.cpp
  DEPS kivo_bench_support kivo_session)
