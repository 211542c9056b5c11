tarkon_add_bench(bench_fusedata_codec
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fusedata_codec.cpp
  LIBS SvpDataCodec SvpData XmlWalker bkit03)
# The codec reads its message catalogue and DTD from the program directory.
target_compile_definitions(bench_fusedata_codec PRIVATE TARKON_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
