if(TARGET SvfPlayer)
  tarkon_add_bench(bench_svfplayer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/svfplayer.cpp
    LIBS SvfPlayer SvfStepperPlayer tarkon_svfplay TarkonDialogs TarkonShellCore TSvf2Tke CableLink TarkonSim bkit03)
  target_compile_definitions(bench_svfplayer PRIVATE TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  if(TARGET tarkon)
    add_dependencies(bench_svfplayer tarkon)
  endif()
endif()
