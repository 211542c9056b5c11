if(TARGET CableLink)
  tarkon_add_bench(bench_cable SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cable.cpp LIBS CableLink TarkonSim)
endif()
