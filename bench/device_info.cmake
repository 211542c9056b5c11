# Device Information: its opening over the whole database, an operation
# filler over a long list, and OK on a large bitstream.
if(TARKON_WINDOWS)
  tarkon_add_bench(bench_device_info SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/device_info.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS TarkonDialogWindows TarkonDialogs TarkonShellCore XcfModel TKDeviceInfo XdfCodec bkit03)
  target_compile_definitions(bench_device_info PRIVATE TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
