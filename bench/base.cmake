find_package(ZLIB REQUIRED)
tarkon_add_bench(bench_base SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/base.cpp LIBS bkit03 ZLIB::ZLIB)
