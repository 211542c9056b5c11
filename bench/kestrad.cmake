# Kestrad's operation run on the simulated board: one Erase,Program,Verify
# of the SF-256 alone, data reloaded each time.
if(TARGET KestradEngine)
  tarkon_add_bench(bench_kestrad SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kestrad.cpp
    LIBS KestradEngine TarkonEngine TarkonChainView TarkonShellCore TarkonSim XcfModel PlatformSystem
    PlatformSettings bkit03)
  target_compile_definitions(bench_kestrad PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_kestrad tarkon_data)
endif()
