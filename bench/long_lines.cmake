# One line of a megabyte in the text view of qorEditor and of both steppers:
# the first show, a key typed into it, and what a caret blink repaints.
if(TARKON_WINDOWS)
  tarkon_add_bench(bench_long_lines
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/long_lines.cpp ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS EditorWindows EditorCore SvfStepperWindows SvfStepperShell StaplStepperWindows StaplStepperShell
      TarkonWidgets TarkonWidgetModels Qt6::Test)
endif()
