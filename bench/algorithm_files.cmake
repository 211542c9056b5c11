tarkon_add_bench(bench_algorithm_files
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/algorithm_files.cpp
  LIBS SvfLint SvpReader SvpData XmlWalker bkit03)
# The reader takes its message catalogue and DTD from the program directory.
target_compile_definitions(bench_algorithm_files PRIVATE TARKON_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
