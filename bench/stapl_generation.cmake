tarkon_add_bench(bench_stapl_generation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stapl_generation.cpp LIBS)
target_include_directories(bench_stapl_generation PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(bench_stapl_generation PRIVATE
  TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin" TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(bench_stapl_generation tarkon tarkon_data)
