find_package(LibXml2 REQUIRED)
tarkon_add_bench(bench_chain SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chain.cpp LIBS XcfCodec XcfModel LibXml2::LibXml2)
target_compile_definitions(bench_chain PRIVATE TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
