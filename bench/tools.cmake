tarkon_add_bench(bench_tools SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tools.cpp LIBS tkehex fusehex_lib SvpPort)
