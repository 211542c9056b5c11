# The packing whose memory is read runs in a program that links the packer alone.
add_executable(bench_converters_child ${CMAKE_CURRENT_SOURCE_DIR}/converters_child.cpp)
target_link_libraries(bench_converters_child PRIVATE qorD2i)
tarkon_add_bench(bench_converters SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/converters.cpp LIBS qorD2i AteOut XcfModel)
target_compile_definitions(bench_converters PRIVATE TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(bench_converters bench_converters_child)
