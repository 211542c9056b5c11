tarkon_add_bench(bench_genbsdl
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/genbsdl.cpp
  LIBS TarkonGenBsdl TarkonShellCore PlatformSystem)
target_compile_definitions(bench_genbsdl PRIVATE TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
