# The editors the engine opens: the EBR editor's first paint on a 64-row
# block, the TAG memory editor taking in 16 MB, and the longest pause of the
# GUI thread while a download on the simulated board opens an editor.
if(TARGET TarkonDialogWindows AND TARGET TarkonChainWindows)
  tarkon_add_bench(bench_register_editors SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/register_editors.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtBenchMain.cpp
    LIBS TarkonDialogWindows TarkonDialogs TarkonChainWindows TarkonShellWindows TarkonChainView TarkonShellCore
      TarkonSim CableLink XcfModel XdfCodec TKDeviceInfo PlatformAtomicFile Qt6::Widgets)
  target_compile_definitions(bench_register_editors PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_register_editors tarkon_data)
endif()
