# Run after a test program is linked (cmake -P): asks the program for its
# tests and writes one CTest test per suite into OUTPUT. A suite runs in one
# process: starting the program, its Qt application and its fixtures' shared
# set-up once per suite instead of once per test halves the suite's processor
# time. Suites stay apart, so one that leaves state behind cannot touch
# another.
#   -D PROGRAM=<test program> -D OUTPUT=<file> -D WORKDIR=<folder>
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # Suites start in the first column and end with a dot; their tests are
  # indented. A typed or parameterised suite carries a comment after it.
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
      " ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 900)\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
