tarkon_add_bench(bench_embedded_generation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/embedded_generation.cpp
  LIBS TarkonGenEmbedded)
target_include_directories(bench_embedded_generation PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(bench_embedded_generation PRIVATE
  TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin" TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(bench_embedded_generation tarkon tarkon_data)
