# Configuration scripts, embedded streams, the bitstream model, its family
# templates and PROM output.
tarkon_add_bench(bench_bitstream
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bitstream.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/bitstream_model.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/bitstream_prom.cpp
  LIBS XfpCodec TKDeviceInfo SvpData PlatformSystem bkit03)
# The script codec reads its message catalogue and DTD from the program directory.
target_compile_definitions(bench_bitstream PRIVATE TARKON_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
