# Finding the board: scan plus ID verification of long simulated chains.
if(TARGET TarkonDialogs)
  tarkon_add_bench(bench_dialogs SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dialogs.cpp
    LIBS TarkonDialogs TarkonShellCore TarkonSim CableLink LptGate XcfModel TKDeviceInfo PlatformSystem bkit03)
endif()
