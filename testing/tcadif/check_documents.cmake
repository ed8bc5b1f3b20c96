# Runs the program tests of tarvimek-convert --cabrillo, keeping every document they make,
# then re-reads each of them with tcadif. Takes -D CLI_TEST, NODE, CHECKER and FOLDER.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
set(ENV{TARVIMEK_KEEP_DOCUMENTS} "${FOLDER}")
execute_process(COMMAND "${CLI_TEST}" --gtest_filter=*Cabrillo*
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program tests that make the documents failed:\n${output}")
endif()
file(GLOB documents "${FOLDER}/*.adi")
list(LENGTH documents count)
if(count LESS 10)
  message(FATAL_ERROR "the program tests kept only ${count} documents in ${FOLDER}")
endif()
execute_process(COMMAND "${NODE}" "${CHECKER}" ${documents} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tcadif refused documents of tarvimek-convert --cabrillo (above)")
endif()
