# The steppers' and qorEditor's editors colouring one long line: time grows
# with its length.
tarkon_add_bench(bench_stepper_colouring SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stepper_colouring.cpp
  LIBS StaplStepperDebugger SvfStepperDebug EditorCore)
