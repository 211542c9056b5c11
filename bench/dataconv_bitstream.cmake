# Bitstreams into fuse data, their compare reports, and PROM hex files into
# images (with srec_cat as the peer figure).
tarkon_add_bench(bench_dataconv_bitstream
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dataconv_bitstream.cpp
  LIBS JedCodec XfpCodec TKDeviceInfo SvpData PlatformSystem bkit03)
