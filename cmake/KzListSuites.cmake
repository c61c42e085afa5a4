# Run after a test program is linked (cmake -P): asks the program for its
# tests and writes one CTest test per suite into OUTPUT. A suite runs in one
# process: starting the program, its Qt application and its fixtures' shared
# set-up once per suite instead of once per test halves the suite's processor
# time. Suites stay apart, so one that leaves state behind cannot touch
# another.
# A value-parameterised suite of ten tests or more per parameter, or of forty
# tests or more in all, is one CTest test per parameter
# (Roads/CustomerManagerTest/LocalSqlite, .../LocalPostgres): its parameters
# share nothing but the program, and such a suite in one process held a core
# for minutes while the others had finished (six document kinds of nine tests
# each took half a minute under a loaded run). Smaller suites stay whole: a
# process per parameter costs more than it spreads.
#   -D PROGRAM=<test program> -D OUTPUT=<file> -D WORKDIR=<folder>
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(script "")
function(kz_add_suite_test name filter)
  string(APPEND script
    "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
    " ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 900)\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# Writes the tests of the suite read so far: one per parameter when its tests
# carry more than one, else one for the whole suite.
macro(kz_flush_suite)
  if(suite)
    list(LENGTH params param_count)
    math(EXPR split_from "${param_count} * 10")
    if(param_count GREATER 1 AND (suite_tests GREATER_EQUAL split_from OR suite_tests GREATER_EQUAL 40))
      foreach(param IN LISTS params)
        kz_add_suite_test("${suite}/${param}" "${suite}.*/${param}")
      endforeach()
    else()
      kz_add_suite_test("${suite}" "${suite}.*")
    endif()
  endif()
  set(params "")
  set(suite_tests 0)
endmacro()

set(suite "")
set(params "")
set(suite_tests 0)
foreach(line IN LISTS lines)
  # Suites start in the first column and end with a dot; their tests are
  # indented. A typed or parameterised suite carries a comment after it, a
  # value-parameterised test its parameter's name after its own and a slash.
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    kz_flush_suite()
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  [^ /]+/([^ /]+)  # GetParam\\(\\)")
    math(EXPR suite_tests "${suite_tests} + 1")
    if(NOT CMAKE_MATCH_1 IN_LIST params)
      list(APPEND params "${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
kz_flush_suite()
file(WRITE "${OUTPUT}" "${script}")
