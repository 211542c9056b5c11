# SvfStepper's Go in its window on the simulated board against the hidden
# run on the same file, and the longest event-loop gap during the Go.
if(TARKON_WINDOWS)
  tarkon_add_bench(bench_svfstepper
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/svfstepper.cpp ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS SvfStepperWindows SvfStepperShell SvfStepperPlayer TarkonSim CableLink LptGate TarkonWidgets
      TarkonWidgetModels Qt6::Test)
  target_compile_definitions(bench_svfstepper PRIVATE TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
