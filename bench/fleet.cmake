if(TARGET FleetCore)
  tarkon_add_bench(bench_fleet SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fleet.cpp LIBS FleetCore JobModel PlatformSystem)
endif()
