if(TARGET CableLink)
  tarkon_add_bench(bench_usb SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/usb.cpp LIBS CableLink TarkonSim)
endif()
