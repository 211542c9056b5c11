if(TARGET ScopexDriver)
  tarkon_add_bench(bench_bridge SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bridge.cpp LIBS ScopexDriver ChainListCore CableLink)
  target_compile_definitions(bench_bridge PRIVATE
    TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin" TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
