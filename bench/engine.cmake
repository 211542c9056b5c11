# The operation engine on the simulated board: its own cost per device and
# repetition, and the `make run` job from start to exit.
if(TARGET TarkonEngine AND TARGET tarkon)
  tarkon_add_bench(bench_engine SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine.cpp
    LIBS TarkonEngine TarkonChainView TarkonShellCore TarkonSim SvpData PlatformSystem PlatformSettings bkit03)
  target_compile_definitions(bench_engine PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_engine tarkon tarkon_data)
endif()
