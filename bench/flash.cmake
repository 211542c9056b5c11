if(TARGET VecScript)
  tarkon_add_bench(bench_flash SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/flash.cpp
    LIBS tarkon_svf VecScript TarkonSim PlatformSystem CableLink LptGate JedCodec)
  target_compile_definitions(bench_flash PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_flash tarkon_data)
endif()
