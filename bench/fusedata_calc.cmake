tarkon_add_bench(bench_fusedata_calc SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fusedata_calc.cpp LIBS SvpCalc)
