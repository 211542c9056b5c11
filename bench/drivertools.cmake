tarkon_add_bench(bench_drivertools SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/drivertools.cpp
  LIBS QorPortTester TarkonSim LptGate)
