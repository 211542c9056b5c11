if(TARKON_WINDOWS)
  tarkon_add_bench(bench_staplstepper_debug
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/staplstepper_debug.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS StaplStepperWindows StaplStepperShell StaplStepperDebugger StaplRunner CableLink TarkonSim TarkonWidgets
    TarkonWidgetModels Qt6::Test)
endif()
