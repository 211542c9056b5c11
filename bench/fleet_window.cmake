# The station's window through an eight-board run on the simulated station:
# the longest the window's event loop waits, and the run's time.
if(TARGET FleetWindows)
  tarkon_add_bench(bench_fleet_window SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fleet_window.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS FleetWindows FleetCore JobModel JobCodec PlatformSystem bkit03 Qt6::Widgets)
  target_compile_definitions(bench_fleet_window PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_fleet_window tarkon tarkon_data)
endif()
