# ISC data files: writing, reading, the data CRC and the text compare.
tarkon_add_bench(bench_dataconv_isc
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dataconv_isc.cpp
  LIBS JedCodec TKDeviceInfo SvpData PlatformSystem bkit03)
