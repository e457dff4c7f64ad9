# Runs the game with an asset folder that does not exist: it must stop with exit code 2 and name the folder.
execute_process(COMMAND ${GAME} --assets ${MISSING} RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_VARIABLE out
                TIMEOUT 60)
if(NOT code EQUAL 2)
  message(FATAL_ERROR "exit code ${code}, not 2; stderr: ${err}")
endif()
string(FIND "${err}" "${MISSING}" named)
if(named EQUAL -1)
  message(FATAL_ERROR "the message does not name ${MISSING}: ${err}")
endif()
