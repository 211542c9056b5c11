if(TARGET CableLink)
  tarkon_add_bench(bench_cpucable SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cpucable.cpp LIBS CableLink TarkonSim)
endif()
