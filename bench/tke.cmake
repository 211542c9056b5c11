tarkon_add_bench(bench_tke SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tke.cpp LIBS TSvf2Tke)
