if(TARKON_WINDOWS)
  tarkon_add_bench(bench_manual_tap
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/manual_tap.cpp ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS StepperWindows StepperCore SvfPlayer SvfCablePort CableLink TarkonSim Qt6::Test)
endif()
