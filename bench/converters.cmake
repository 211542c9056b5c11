tarkon_add_bench(bench_converters SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/converters.cpp LIBS qorD2i AteOut XcfModel)
