if(TARGET SvfPlayer)
  tarkon_add_bench(bench_svfplayer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/svfplayer.cpp
    LIBS SvfPlayer CableLink TarkonSim)
endif()
