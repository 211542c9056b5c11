# Tester vector files played on the simulated board, vector by vector.
if(TARGET tarkon_ate)
  tarkon_add_bench(bench_ate_simulation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ate_simulation.cpp
    LIBS tarkon_ate TarkonDialogs TarkonShellCore TarkonSim CableLink LptGate PlatformSystem)
endif()
