if(TARKON_WINDOWS)
  tarkon_add_bench(bench_qoreditor
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qoreditor.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS EditorWindows EditorCore TarkonWidgets TarkonWidgetModels bkit03 Qt6::Test)
endif()
