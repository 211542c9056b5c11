tarkon_add_bench(bench_ieee1532 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ieee1532.cpp LIBS ScanUnit IscModel bkit03)
target_compile_definitions(bench_ieee1532 PRIVATE
  TARKON_TESTDATA_DIR="${TARKON_TESTDATA_DIR}"
  TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
