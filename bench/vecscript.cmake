if(TARGET VecScript)
  tarkon_add_bench(bench_vecscript SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vecscript.cpp
    LIBS VecScript TarkonSim PlatformSystem CableLink LptGate BsdlLoader)
  target_compile_definitions(bench_vecscript PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_vecscript tarkon_data)
endif()
