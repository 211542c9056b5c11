if(TARKON_WINDOWS)
  tarkon_add_bench(bench_dialog_windows
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dialog_windows.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS TarkonDialogWindows TarkonDialogs TarkonShellCore TKDeviceInfo XdfCodec bkit03)
  target_compile_definitions(bench_dialog_windows PRIVATE TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
