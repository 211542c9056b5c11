if(TARGET CableLinkWindows)
  tarkon_add_bench(bench_cable_windows
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cable_windows.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS CableLinkWindows CableSetup CableLink TarkonSim LptGate PlatformSystem Qt6::Widgets)
endif()
