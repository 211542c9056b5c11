if(TARGET PromwrightCore)
  tarkon_add_bench(bench_promwright_formats SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/promwright_formats.cpp
    LIBS PromwrightCore XfpCodec XdfCodec TKDeviceInfo SvpData PlatformSystem bkit03)
  target_compile_definitions(bench_promwright_formats PRIVATE TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_promwright_formats promwright tarkon_data)
endif()
