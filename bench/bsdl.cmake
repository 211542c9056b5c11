tarkon_add_bench(bench_bsdl SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bsdl.cpp LIBS BsdlLoader BsjWriter bkit03)
target_compile_definitions(bench_bsdl PRIVATE TARKON_TESTDATA_DIR="${TARKON_TESTDATA_DIR}")
