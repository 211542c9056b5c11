if(TARGET PromwrightCore)
  tarkon_add_bench(bench_promwright SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/promwright.cpp
    LIBS PromwrightCore XfpCodec XdfCodec TKDeviceInfo SvpData bkit03)
  target_compile_definitions(bench_promwright PRIVATE TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(bench_promwright promwright tarkon_data)
endif()
