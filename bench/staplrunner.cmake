if(TARGET StaplRunner)
  tarkon_add_bench(bench_staplrunner SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/staplrunner.cpp
    LIBS StaplRunner SvpPort CableLink TarkonSim)
endif()
