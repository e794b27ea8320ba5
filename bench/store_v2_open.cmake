kivo_bench(store_v2_open
  SOURCES store_v2_open.cpp
  DEPS kivo_bench_support kivo_session_store_v2 OpenSSL::Crypto)
