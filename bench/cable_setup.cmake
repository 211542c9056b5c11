if(TARGET CableSetup)
  tarkon_add_bench(bench_cable_setup SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cable_setup.cpp
    LIBS CableSetup CableLink TarkonSim LptGate PlatformSystem)
endif()
