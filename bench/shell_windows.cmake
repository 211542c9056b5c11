if(TARKON_WINDOWS)
  tarkon_add_bench(bench_shell_windows
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell_windows.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS TarkonShellWindows TarkonShellSupport TarkonShellCore bkit03)
endif()
