# Kestrad's window through a Download of the example on the simulated unit:
# the longest the window's event loop waits, and the run's time.
if(TARGET KestradWindows)
  tarkon_add_bench(bench_kestrad_window SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kestrad_window.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS KestradWindows KestradPanels KestradEngine TarkonShellCore TarkonDialogs TarkonSim CableLink PlatformSystem
    bkit03 Qt6::Widgets)
  target_compile_definitions(bench_kestrad_window PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_kestrad_window tarkon_data)
endif()
