# Tarkon's shell core: the database reload, the settings rule in ini mode,
# the log beside another appender and the file finder.
if(TARGET TarkonShellCore)
  tarkon_add_bench(bench_shell SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell.cpp
    LIBS TarkonShellCore XdfCodec TKDeviceInfo PlatformSystem bkit03)
  target_compile_definitions(bench_shell PRIVATE TARKON_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
endif()
