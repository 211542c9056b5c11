# A file build from the command line: a 1,000-device JEDEC chain to SVF,
# in devices a second.
if(TARGET tarkon)
  tarkon_add_bench(bench_chain_build SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chain_build.cpp LIBS)
  target_include_directories(bench_chain_build PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(bench_chain_build PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_chain_build tarkon tarkon_data)
endif()
