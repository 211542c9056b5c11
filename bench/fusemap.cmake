tarkon_add_bench(bench_fusemap SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fusemap.cpp LIBS fmap_dll)
