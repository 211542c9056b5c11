set(_svf_generation_libs tarkon_svf TarkonShellCore XcfModel TKDeviceInfo PlatformSystem bkit03)
# The long chain's build, whose memory is read, runs in a program of its own.
add_executable(bench_svf_generation_child ${CMAKE_CURRENT_SOURCE_DIR}/svf_generation_child.cpp)
target_link_libraries(bench_svf_generation_child PRIVATE ${_svf_generation_libs})
tarkon_add_bench(bench_svf_generation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/svf_generation.cpp
  LIBS ${_svf_generation_libs})
foreach(_target bench_svf_generation bench_svf_generation_child)
  target_compile_definitions(${_target} PRIVATE TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(${_target} tarkon_data)
endforeach()
target_compile_definitions(bench_svf_generation PRIVATE TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(bench_svf_generation bench_svf_generation_child)
