if(TARKON_WINDOWS)
  tarkon_add_bench(bench_pin_grids
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pin_grids.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS TarkonWidgets TarkonWidgetModels Qt6::Widgets)
endif()
