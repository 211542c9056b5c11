if(TARGET TKProcessor AND TARGET SvfStepperFiles)
  tarkon_add_bench(bench_tkprocessor SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tkprocessor.cpp
    LIBS TKProcessor SvfStepperFiles TkeDecoder CableLink TarkonSim bkit03)
endif()
