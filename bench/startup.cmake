# The tarkon program from start to exit: a chain file to SVF with a large
# device database.
# Beside it, the SVF player's program against OpenOCD's start.
if(TARGET tarkon)
  tarkon_add_bench(bench_startup SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/startup.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/startup_player.cpp LIBS)
  target_compile_definitions(bench_startup PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_startup tarkon tarkon_data bench_svfplayer_child)
endif()
