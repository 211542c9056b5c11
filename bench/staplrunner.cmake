if(TARGET StaplRunner)
  # The plays whose memory is read run in a program that links the runner alone.
  add_executable(bench_staplrunner_child ${CMAKE_CURRENT_SOURCE_DIR}/staplrunner_child.cpp)
  target_link_libraries(bench_staplrunner_child PRIVATE StaplRunner)
  tarkon_add_bench(bench_staplrunner SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/staplrunner.cpp
    LIBS StaplRunner SvpPort CableLink TarkonSim)
  target_compile_definitions(bench_staplrunner PRIVATE TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_staplrunner bench_staplrunner_child)
endif()
