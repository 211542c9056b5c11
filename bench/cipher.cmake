tarkon_add_bench(bench_cipher SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cipher.cpp LIBS cx0714)
