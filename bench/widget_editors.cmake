if(TARKON_WINDOWS)
  tarkon_add_bench(bench_widget_editors
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/widget_editors.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS TarkonWidgets TarkonWidgetModels)
endif()
