tarkon_add_bench(bench_dataconv SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dataconv.cpp
  LIBS JedCodec TKDeviceInfo SvpData fmap_dll)
