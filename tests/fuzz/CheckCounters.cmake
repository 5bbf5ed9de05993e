# Runs a libFuzzer binary over its corpus without fuzzing and fails unless it reports at least
# MINIMUM coverage counters ("INFO: Loaded 1 modules   (2671 inline 8-bit counters)").
execute_process(COMMAND ${FUZZER} -runs=0 ${CORPUS} OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed on its corpus:\n${err}")
endif()
string(REGEX MATCH "\\(([0-9]+) inline 8-bit counters\\)" found "${err}")
if(NOT found)
  message(FATAL_ERROR "no counter count in the output of ${FUZZER}:\n${err}")
endif()
if(CMAKE_MATCH_1 LESS MINIMUM)
  message(FATAL_ERROR "${FUZZER}: ${CMAKE_MATCH_1} counters, fewer than ${MINIMUM}: the core is not instrumented")
endif()
message(STATUS "${FUZZER}: ${CMAKE_MATCH_1} counters")
