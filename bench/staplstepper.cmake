if(TARKON_WINDOWS)
  tarkon_add_bench(bench_staplstepper
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/staplstepper.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS StaplStepperWindows StaplStepperShell TarkonWidgets TarkonWidgetModels Qt6::Test)
endif()
