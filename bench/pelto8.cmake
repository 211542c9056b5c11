tarkon_add_bench(bench_pelto8 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pelto8.cpp LIBS Pelto8 Qor8Asm)
