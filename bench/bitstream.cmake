# The bitstream model and its family templates; PROM output when the
# library has the hex codecs.
set(BENCH_BITSTREAM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bitstream.cpp)
if(EXISTS ${CMAKE_SOURCE_DIR}/bitstream/scripts/XfpCodec.h)
  list(APPEND BENCH_BITSTREAM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bitstream_prom.cpp)
endif()
tarkon_add_bench(bench_bitstream SOURCES ${BENCH_BITSTREAM_SOURCES}
  LIBS XfpCodec TKDeviceInfo SvpData bkit03)
