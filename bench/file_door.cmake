# The check against writing over a file in use on long chain builds: how
# often the SVF and TKE 12 builds of 1,000 devices ask it, and their system
# calls per device; it fails when either passes its bound.
if(TARGET tarkon AND TARGET TarkonStartup)
  tarkon_add_bench(bench_file_door SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/file_door.cpp
    LIBS TarkonStartup TarkonShellCore PlatformSystem bkit03)
  target_include_directories(bench_file_door PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(bench_file_door PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_file_door tarkon tarkon_data svf2tke12)
endif()
