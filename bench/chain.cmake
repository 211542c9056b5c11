tarkon_add_bench(bench_chain SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chain.cpp LIBS XcfCodec XcfModel)
