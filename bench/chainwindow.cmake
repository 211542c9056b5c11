# The chain window: a refresh through the grid's model, a Status notice to
# its repaint, a long grid printed to PDF, and Esc to the end of a run on the
# simulated board, and the longest wait of the event loop while a chain of
# 16,000 devices opens (the target is 50 ms).
if(TARGET TarkonChainWindows)
  tarkon_add_bench(bench_chainwindow SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chainwindow.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS TarkonChainWindows TarkonShellWindows TarkonChainView TarkonShellCore TarkonSim CableLink XcfModel
      Qt6::Widgets Qt6::PrintSupport)
  target_compile_definitions(bench_chainwindow PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_chainwindow tarkon_data)
endif()
