# The tarkon program from start to exit: a chain file to SVF with a large
# device database, and its start beside the SVF player's; the SVF player's
# program beside OpenOCD's start.
if(TARGET tarkon)
  tarkon_add_bench(bench_startup SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/startup.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/startup_player.cpp LIBS)
  target_compile_definitions(bench_startup PRIVATE
    TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_startup tarkon tarkon_data)
  # The player's bench child is made with the player's bench.
  if(TARGET SvfPlayer)
    add_dependencies(bench_startup bench_svfplayer_child)
  endif()
endif()
