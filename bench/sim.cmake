tarkon_add_bench(bench_sim SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sim.cpp LIBS TarkonSim LptGate)
