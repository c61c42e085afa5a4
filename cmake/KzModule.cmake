# Precompiled headers: the Qt and standard headers most units include,
# compiled once instead of once per unit. A target that links Qt
# Widgets, directly or through the libraries it links, gets the Widgets set,
# every other one the Core set.
set(KZ_PCH_CORE
  <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QList> <QObject> <QString> <QStringList> <QVariant>
  <functional> <memory> <vector>)
set(KZ_PCH_WIDGETS ${KZ_PCH_CORE}
  <QAction> <QApplication> <QDialog> <QHBoxLayout> <QLabel> <QLineEdit> <QMenu> <QPushButton> <QVBoxLayout>
  <QWidget>)

# Sets <out> to TRUE when one of the given libraries is Qt Widgets or links it.
function(kz_links_widgets out)
  set(pending ${ARGN})
  set(seen)
  while(pending)
    list(POP_FRONT pending lib)
    if(lib STREQUAL "Qt6::Widgets")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(lib IN_LIST seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# One precompiled header per set and optimisation level, built once by a
# small target of its own and taken by every target of that kind (a .gch
# costs 20 to 50 s to build; one per target made 37 of them). GCC takes a
# header built with other -D flags as long as the header never looks at
# them; -Winvalid-pch says so when it does not.
function(kz_pch_provider name set)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// Holds the shared precompiled header only.\n")
  endif()
  add_library(${name} STATIC "${source}")
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  if(set STREQUAL "WIDGETS")
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  else()
    target_link_libraries(${name} PRIVATE Qt6::Core)
  endif()
  target_precompile_headers(${name} PRIVATE ${KZ_PCH_${set}})
  if(name MATCHES "_tests$")
    # Every test unit includes GoogleTest and most GoogleMock: parsed once
    # here instead of some three seconds in each unit.
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
endfunction()

# kz_test_code(<target>): test programs and their support are built without
# optimisation, which compiles them about a third faster; what they test is
# the product code, optimised as it ships. Call it before kz_precompile, which
# then hands the target the unoptimised header.
function(kz_test_code target)
  target_compile_options(${target} PRIVATE -O0)
  set_property(TARGET ${target} PROPERTY KZ_TEST_CODE TRUE)
endfunction()

# kz_bench_code(<target>): a benchmark program. Unless KZ_BENCH_OPTIMISED
# (or the tests are not built), it is compiled like test code: without
# optimisation, with the tests' precompiled header, which takes the flags
# GoogleTest's were built with; it prints, at its start and end, that its
# figures mean nothing. Call it before kz_precompile.
function(kz_bench_code target)
  if(NOT TARGET kz_bench_unoptimised_notice)
    return()
  endif()
  kz_test_code(${target})
  target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
  target_link_libraries(${target} PRIVATE kz_bench_unoptimised_notice)
endfunction()

# kz_unity_batches(<target>): a test program's files are compiled 24 to a
# unit. A small test file spends most of its time loading the precompiled
# header and parsing the headers its module's tests all include; in a batch
# that is paid once. Loading the header alone (133 to 187 MB) costs some
# 1.2 s of system time per unit, so fewer, larger units pay: the products'
# tests took 49 s as one unit of 32 files against 69 s as two of 16 (batches
# of eight cost a third more than sixteens). With batches of 24, which may
# grow to 36 (below), nearly every tests folder is one unit; larger still
# would put more of a module's tests on one core. File-local names in a
# module's tests must therefore be unique across its tests folder (a batch as
# large as the folder shows every clash at once). KZ_UNITY_BATCH=1 compiles
# each file alone again.
# Product libraries are batched the same way, under their own setting and
# with the same rule for their file-local names: sixteen files to a unit take
# a quarter of the processor time of each file alone (the client's core
# library: 298 s alone, 90 s in eights, 67 s in sixteens), and the server's
# library took 27.5 s as one unit against 29 s as two.
set(KZ_UNITY_BATCH 24 CACHE STRING "Test files compiled together in one unit (1: each alone)")
set(KZ_UNITY_PRODUCT_BATCH 24 CACHE STRING "Product files compiled together in one unit (1: each alone)")
# kz_balance_unity_batches(<target> <batch>): the target's files spread
# evenly over the nearest whole number of batches. A last batch of one to
# seven files paid nearly a whole unit's fixed cost (the precompiled header,
# the module's headers, the test fixtures) for little work: a test unit of
# two files took 4 to 6 s against 15 to 20 s for sixteen. A batch grows to at
# most one and a half times the setting.
function(kz_balance_unity_batches target batch)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  math(EXPR batches "(${count} + ${batch} / 2) / ${batch}")
  if(batches GREATER 1)
    math(EXPR batch "(${count} + ${batches} - 1) / ${batches}")
  elseif(count GREATER batch)
    set(batch ${count})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${batch})
endfunction()

function(kz_unity_batches target)
  get_target_property(test_code ${target} KZ_TEST_CODE)
  if(test_code)
    set(batch ${KZ_UNITY_BATCH})
  else()
    set(batch ${KZ_UNITY_PRODUCT_BATCH})
  endif()
  if(batch GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    # Balanced once the folder has added all its files (some add more after
    # kz_module).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL kz_balance_unity_batches [[${target}]] [[${batch}]])")
    # A fixture in an anonymous namespace is right in a test file; GCC
    # takes the included files of a batch for headers and would warn.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# kz_test_suites(<test program>): each GoogleTest suite of the program is
# one CTest test (cmake/KzListSuites.cmake, run when the program is linked).
# A test per process made every test pay for the program's start and its
# suite's set-up; a process per program would let one suite's leftovers reach
# the next and put a whole module on one core.
function(kz_test_suites target)
  set(suites "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${target}>" "-DOUTPUT=${suites}"
      "-DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}" -P "${PROJECT_SOURCE_DIR}/cmake/KzListSuites.cmake"
    BYPRODUCTS "${suites}"
    VERBATIM)
  file(WRITE "${include}"
    "if(EXISTS \"${suites}\")\n  include(\"${suites}\")\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()

# kz_test_program(<target> <folder> DEPS <libraries...>): the test program of
# the folder's files (a module's tests/, or a folder of tests that span two
# modules), each of its suites one CTest test. Nothing when the folder holds
# no source.
function(kz_test_program target folder)
  cmake_parse_arguments(KZ "" "" "DEPS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS "${folder}/*.cpp")
  file(GLOB test_headers CONFIGURE_DEPENDS "${folder}/*.h")
  if(NOT test_sources)
    return()
  endif()
  add_executable(${target} ${test_sources} ${test_headers})
  target_link_libraries(${target} PRIVATE ${KZ_DEPS} kz_testsupport GTest::gtest GTest::gmock)
  kz_test_code(${target})
  kz_unity_batches(${target})
  kz_precompile(${target} ${KZ_DEPS})
  kz_moc_when_needed(${target} ${test_sources} ${test_headers})
  kz_test_suites(${target})
endfunction()

# kz_precompile(<target> <libraries it links...>)
function(kz_precompile target)
  kz_links_widgets(widgets ${ARGN})
  if(widgets)
    set(set WIDGETS)
  else()
    set(set CORE)
  endif()
  get_target_property(test_code ${target} KZ_TEST_CODE)
  if(test_code)
    set(provider kz_pch_${set}_tests)
  else()
    set(provider kz_pch_${set})
  endif()
  string(TOLOWER "${provider}" provider)
  if(NOT TARGET ${provider})
    kz_pch_provider(${provider} ${set})
    if(test_code)
      kz_test_code(${provider})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${provider})
endfunction()

# kz_moc_when_needed(<target> <files...>): Qt's meta-object compiler runs
# only for targets with a class that needs it; for the rest its scan and its
# (empty) mocs_compilation unit are pure cost.
function(kz_moc_when_needed target)
  foreach(file IN LISTS ARGN)
    file(STRINGS "${file}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
    if(hits)
      return()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# kz_module(<target> [DEPS <libs...>] [TEST_DEPS <libs...>] [WIDGET_TESTS])
#
# Builds the .cpp files (and Designer .ui forms) of the calling folder into a
# static library <target>,
# and, when the folder has a tests/ subfolder, its .cpp files into one test
# program <target>_tests registered with CTest; when it has a bench/
# subfolder (and benchmarks are built), each .cpp there into a benchmark
# program of the file's name, in <build>/bench/ beside the tree's others. No compile line names a
# folder (a clone elsewhere would miss the compiler cache): tests find the
# source tree and the built programs when they run
# (common/testsupport/BuildPaths.h).
function(kz_module target)
  cmake_parse_arguments(KZ "WIDGET_TESTS" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  file(GLOB forms CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.ui")
  if(sources)
    add_library(${target} STATIC ${sources} ${headers} ${forms})
    if(forms)
      # A form's generated ui_<name>.h is included by the unit of the same name.
      set_target_properties(${target} PROPERTIES AUTOUIC ON)
    endif()
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${KZ_DEPS})
    kz_precompile(${target} ${KZ_DEPS})
    kz_moc_when_needed(${target} ${sources} ${headers})
    kz_unity_batches(${target})
  else()
    add_library(${target} INTERFACE ${headers})
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${KZ_DEPS})
  endif()

  if(KZ_BUILD_TESTS AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    kz_test_program(${target}_tests "${CMAKE_CURRENT_SOURCE_DIR}/tests" DEPS ${target} ${KZ_TEST_DEPS})
  endif()

  # A benchmark links what the module's tests link (their support starts
  # databases and servers), Google Benchmark, the plain libraries its figures
  # are set against (sqlite3, libpq, zlib) and the road it times; it runs
  # after KzAppServer is built, since many start one.
  if(KZ_BUILD_BENCHMARKS AND KZ_BUILD_TESTS AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/bench")
    find_package(benchmark REQUIRED)
    file(GLOB bench_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp")
    foreach(source IN LISTS bench_sources)
      get_filename_component(bench ${source} NAME_WE)
      add_executable(${bench} ${source})
      target_link_libraries(${bench} PRIVATE ${target} ${KZ_TEST_DEPS} kz_testsupport benchmark::benchmark
        kz_protocol kz_settings PostgreSQL::PostgreSQL SQLite::SQLite3 ZLIB::ZLIB)
      if(TARGET KzAppServer)
        add_dependencies(${bench} KzAppServer)
      endif()
      set_target_properties(${bench} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bench")
      kz_bench_code(${bench})
      kz_precompile(${bench} ${target} ${KZ_TEST_DEPS})
      kz_moc_when_needed(${bench} ${source})
    endforeach()
  endif()
endfunction()
