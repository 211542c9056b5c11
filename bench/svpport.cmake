if(TARGET SvpPort)
  tarkon_add_bench(bench_svpport SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/svpport.cpp LIBS SvpPort TarkonSim)
endif()
