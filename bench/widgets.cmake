if(TARKON_WINDOWS)
  tarkon_add_bench(bench_widgets
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/widgets.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS TarkonWidgets TarkonWidgetModels)
endif()
