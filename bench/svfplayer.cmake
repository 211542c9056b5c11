if(TARGET SvfPlayer)
  # The timed plays run in programs of their own: the null port's links the
  # player alone, the cable's the player, its cable and the simulated board,
  # so that a play's start and memory are not the loading of the bench's
  # libraries.
  add_executable(bench_svfplayer_child ${CMAKE_CURRENT_SOURCE_DIR}/svfplayer_child.cpp)
  target_link_libraries(bench_svfplayer_child PRIVATE SvfPlayer bkit03)
  add_executable(bench_svfplayer_sim ${CMAKE_CURRENT_SOURCE_DIR}/svfplayer_sim.cpp)
  target_link_libraries(bench_svfplayer_sim PRIVATE SvfPlayer SvfStepperPlayer CableLink TarkonSim bkit03)
  target_compile_definitions(bench_svfplayer_sim PRIVATE TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  tarkon_add_bench(bench_svfplayer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/svfplayer.cpp
    LIBS SvfPlayer SvfCablePort tarkon_svfplay TarkonDialogs TarkonShellCore TSvf2Tke CableLink TarkonSim bkit03)
  target_compile_definitions(bench_svfplayer PRIVATE TARKON_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TARKON_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  foreach(_program bench_svfplayer_child bench_svfplayer_sim tarkon svf2tke8 svf2tke9 svf2tke10 svf2tke11 svf2tke12 svf2stp)
    if(TARGET ${_program})
      add_dependencies(bench_svfplayer ${_program})
    endif()
  endforeach()
endif()

# The simulated cable's entry plays into the board, and fails where its cable
# is not there (a port without the board).
if(TARGET bench_svfplayer)
  set(_scans ${CMAKE_CURRENT_BINARY_DIR}/svfplayer_bench_scans.svf)
  file(WRITE ${_scans} "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (FF);\n")
  foreach(_i RANGE 1 20)
    file(APPEND ${_scans} "SDR 64 TDI (FFFFFFFFFFFFFFFF) TDO (FFFFFFFFFFFFFFFF) MASK (FFFFFFFFFFFFFFFF);\n")
  endforeach()
  add_test(NAME SvfPlayerBench.SimEntryPlaysIntoTheBoard
    COMMAND ${TARKON_TEST_LAUNCH} ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:bench_svfplayer_sim> "-DARGS=${_scans}" -DEXIT=zero
      "-DSAYS=check gave 0, the play 0; the board received [1-9][0-9]* clocks" -P ${CMAKE_SOURCE_DIR}/scripts/child-outcome.cmake)
  add_test(NAME SvfPlayerBench.SimEntryWithoutItsCableFails
    COMMAND ${TARKON_TEST_LAUNCH} ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:bench_svfplayer_sim> "-DARGS=${_scans};278" -DEXIT=nonzero
      "-DSAYS=check gave -5, the play -5; the board received 0 clocks" -P ${CMAKE_SOURCE_DIR}/scripts/child-outcome.cmake)
  # The null port reads back TDI: a scan's TDO is compared under its MASK.
  foreach(_case masked mismatch)
    set(_file ${CMAKE_CURRENT_BINARY_DIR}/svfplayer_bench_${_case}.svf)
    if(_case STREQUAL "masked")
      file(WRITE ${_file} "SIR 8 TDI (FF);\nSDR 8 TDI (0F) TDO (FF) MASK (0F);\n")
    else()
      file(WRITE ${_file} "SIR 8 TDI (FF);\nSDR 8 TDI (0F) TDO (FF) MASK (1F);\n")
    endif()
  endforeach()
  add_test(NAME SvfPlayerBench.NullEntryPlaysTheWholeFile
    COMMAND ${TARKON_TEST_LAUNCH} ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:bench_svfplayer_child> "-DARGS=${_scans}" -DEXIT=zero
      "-DSAYS=The play gave 0[.]" -P ${CMAKE_SOURCE_DIR}/scripts/child-outcome.cmake)
  add_test(NAME SvfPlayerBench.NullEntryPassesWhatTheMaskHides
    COMMAND ${TARKON_TEST_LAUNCH} ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:bench_svfplayer_child>
      "-DARGS=${CMAKE_CURRENT_BINARY_DIR}/svfplayer_bench_masked.svf" -DEXIT=zero
      "-DSAYS=The play gave 0[.]" -P ${CMAKE_SOURCE_DIR}/scripts/child-outcome.cmake)
  add_test(NAME SvfPlayerBench.NullEntryFailsAMismatchUnderTheMask
    COMMAND ${TARKON_TEST_LAUNCH} ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:bench_svfplayer_child>
      "-DARGS=${CMAKE_CURRENT_BINARY_DIR}/svfplayer_bench_mismatch.svf" -DEXIT=nonzero
      "-DSAYS=The play gave -11[.]" -P ${CMAKE_SOURCE_DIR}/scripts/child-outcome.cmake)
endif()
