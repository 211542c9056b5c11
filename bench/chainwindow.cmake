# The chain window: a refresh through the grid's model, a Status notice to
# its repaint, and a long grid printed to PDF.
if(TARGET TarkonChainWindows)
  tarkon_add_bench(bench_chainwindow SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chainwindow.cpp
    LIBS TarkonChainWindows TarkonShellWindows TarkonChainView TarkonShellCore XcfModel Qt6::Widgets
      Qt6::PrintSupport)
endif()
