tarkon_add_bench(bench_sspi SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sspi.cpp LIBS TarkonSspiTable)
