# The chain view: the refresh of a long chain on a full-size database, and
# the data file check of a large JEDEC file.
if(TARGET TarkonChainView)
  tarkon_add_bench(bench_chainview SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chainview.cpp
    LIBS TarkonChainView TarkonShellCore XcfModel TKDeviceInfo PlatformSystem bkit03)
endif()
