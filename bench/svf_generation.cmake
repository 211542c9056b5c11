tarkon_add_bench(bench_svf_generation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/svf_generation.cpp
  LIBS tarkon_svf TarkonShellCore XcfModel TKDeviceInfo PlatformSystem bkit03)
target_compile_definitions(bench_svf_generation PRIVATE TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(bench_svf_generation tarkon_data)
