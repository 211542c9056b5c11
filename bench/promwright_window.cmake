# Promwright's window: the longest event-loop gap of a 100-input STAPL Generate.
if(TARGET PromwrightWindows)
  tarkon_add_bench(bench_promwright_window SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/promwright_window.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS PromwrightWindows PromwrightCore TarkonWidgets bkit03 Qt6::Widgets)
  target_compile_definitions(bench_promwright_window PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_promwright_window promwright tarkon_data)
endif()
