# The example turbo chain on the board of eight fuse-array devices: one turbo
# stream against the sequential run, whole program runs.
if(TARGET TarkonEngine AND TARGET tarkon)
  tarkon_add_bench(bench_engine_turbo SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine_turbo.cpp)
  target_compile_definitions(bench_engine_turbo PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_engine_turbo tarkon tarkon_data)
endif()
