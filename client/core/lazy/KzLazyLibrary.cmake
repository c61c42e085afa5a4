# kz_lazy_library(<id> <soname> [SYMBOLS name...]): makes the object library
# kz_lazy_<id>, an entry for each function of the C library <soname> that
# loads the library on its first call (client/core/KzLazyLibrary.h). A
# program that links kz_lazy_<id> before the library's own link line no
# longer needs the library at start: --as-needed drops it. Without SYMBOLS
# the entries are every function the installed library exports.
function(kz_lazy_library id soname)
  cmake_parse_arguments(arg "" "" "SYMBOLS" ${ARGN})
  set(symbols ${arg_SYMBOLS})
  if(NOT symbols)
    find_library(KZ_LAZY_${id}_FILE NAMES ${soname} REQUIRED)
    execute_process(COMMAND "${CMAKE_NM}" -D --defined-only "${KZ_LAZY_${id}_FILE}"
      OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z_][A-Za-z0-9_]*" lines "${listing}")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${line}")
      list(APPEND symbols ${name})
    endforeach()
    list(REMOVE_DUPLICATES symbols)
  endif()
  set(KZ_LAZY_ID ${id})
  set(KZ_LAZY_SONAME ${soname})
  set(KZ_LAZY_NAMES "")
  set(KZ_LAZY_ENTRIES "")
  set(KZ_LAZY_SLOTS "")
  set(index 0)
  foreach(name IN LISTS symbols)
    string(APPEND KZ_LAZY_NAMES "    \"${name}\",\n")
    string(APPEND KZ_LAZY_ENTRIES
      "    .globl ${name}\n    .hidden ${name}\n    .type ${name}, @function\n    .p2align 3\n${name}:\n"
      "    jmpq *kz_lazy_${id}_slots+${index}*8(%rip)\n    .size ${name}, .-${name}\n"
      "kz_lazy_${id}_first_${index}:\n    pushq $${index}\n    jmp kz_lazy_${id}_first\n")
    string(APPEND KZ_LAZY_SLOTS "    .quad kz_lazy_${id}_first_${index}\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/lazy/KzLazy_${id}.cpp")
  configure_file("${PROJECT_SOURCE_DIR}/client/core/lazy/KzLazyStubs.cpp.in" "${source}" @ONLY)
  add_library(kz_lazy_${id} OBJECT "${source}")
  set_target_properties(kz_lazy_${id} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  target_include_directories(kz_lazy_${id} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(kz_lazy_${id} PRIVATE Qt6::Core)
endfunction()
