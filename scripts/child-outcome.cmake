# Runs a benchmark's child and checks its exit code and what it says:
# cmake -DPROGRAM=... -DARGS="a;b" -DEXIT=zero|nonzero -DSAYS=regex -P scripts/child-outcome.cmake
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${err}${out}")
if(EXIT STREQUAL "zero" AND NOT code EQUAL 0)
  message(FATAL_ERROR "exit code ${code}, 0 expected")
endif()
if(EXIT STREQUAL "nonzero" AND (code EQUAL 0 OR NOT code MATCHES "^[0-9]+$"))
  message(FATAL_ERROR "exit code '${code}', a failure expected")
endif()
if(NOT "${err}${out}" MATCHES "${SAYS}")
  message(FATAL_ERROR "the output does not say '${SAYS}'")
endif()
