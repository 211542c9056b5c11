if(TARGET XdfCodec)
  tarkon_add_bench(bench_devicedb SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/devicedb.cpp LIBS XdfCodec TKDeviceInfo)
  target_compile_definitions(bench_devicedb PRIVATE TARKON_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
endif()
