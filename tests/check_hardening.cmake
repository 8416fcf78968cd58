# Fails, naming each missing piece, unless a program file carries the hardening every
# build gets:
#   cmake -DPROGRAM=zelk -DREADELF=readelf [-DFORTIFIED=OFF] -P check_hardening.cmake
#   cmake -DPROGRAM=Zelk128.exe -DOBJDUMP=x86_64-w64-mingw32-objdump -P check_hardening.cmake
# An ELF program is read with readelf (its dynamic symbols, so a stripped one too); a PE
# program with objdump, which needs its symbol table (the build's file, before packaging
# strips it). FORTIFIED=OFF leaves out the checked calls (builds that do not optimise).
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED PROGRAM OR NOT EXISTS "${PROGRAM}" OR (NOT READELF AND NOT OBJDUMP))
  message(FATAL_ERROR "usage: cmake -DPROGRAM=<file> -DREADELF=<readelf>|-DOBJDUMP=<objdump> -P check_hardening.cmake")
endif()
if(NOT DEFINED FORTIFIED)
  set(FORTIFIED ON)
endif()

function(read_program out)
  execute_process(COMMAND ${ARGN} "${PROGRAM}" OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGV1} cannot read ${PROGRAM}: ${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(missing)
# Each fact: the text that shows it, where to look, and what its absence means.
function(expect text pattern what)
  if(NOT text MATCHES "${pattern}")
    set(missing ${missing} "${what}" PARENT_SCOPE)
  endif()
endfunction()

if(READELF)
  read_program(header ${READELF} --file-header --wide)
  read_program(segments ${READELF} --program-headers --wide)
  read_program(dynamic ${READELF} --dynamic --wide)
  read_program(symbols ${READELF} --dyn-syms --wide)
  expect("${header}" "Type: +DYN " "no PIE: the program loads at a fixed address")
  expect("${segments}" "\n +GNU_RELRO " "no GNU_RELRO segment: nothing is made read-only after loading (-z relro)")
  expect("${dynamic}" "\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]*NOW"
         "no BIND_NOW: symbols are bound lazily, so the import table stays writable (-z now)")
  expect("${symbols}" " __stack_chk_fail" "no __stack_chk_fail: no function is stack-protected (-fstack-protector-strong)")
  if(FORTIFIED)
    expect("${symbols}" " __[a-z0-9_]*[a-z0-9]_chk(@|\n| )"
           "no checked C library call (__*_chk): built without -D_FORTIFY_SOURCE=2")
  endif()
else()
  read_program(headers ${OBJDUMP} --private-headers)
  read_program(symbols ${OBJDUMP} --syms)
  if(symbols MATCHES "no symbols")
    message(FATAL_ERROR "${PROGRAM} has no symbol table: check the build's program, not a stripped copy")
  endif()
  string(REGEX MATCH "DllCharacteristics[^\n]*\n(\t+[A-Z_]+\n)*" characteristics "${headers}")
  expect("${characteristics}" "\tDYNAMIC_BASE\n" "no DYNAMIC_BASE: the program loads at a fixed address")
  expect("${characteristics}" "\tHIGH_ENTROPY_VA\n" "no HIGH_ENTROPY_VA: its address is drawn from a small range")
  expect("${characteristics}" "\tNX_COMPAT\n" "no NX_COMPAT: its data may be run as code")
  expect("${symbols}" " __stack_chk_fail\n" "no __stack_chk_fail: no function is stack-protected (-fstack-protector-strong)")
  if(FORTIFIED)
    expect("${symbols}" " __[a-z0-9_]*[a-z0-9]_chk\n" "no checked C library call (__*_chk): built without -D_FORTIFY_SOURCE=2")
  endif()
endif()

if(missing)
  list(LENGTH missing count)
  list(JOIN missing "\n  " listing)
  # (Lines that start with spaces are printed as they are, not reflowed.)
  message(FATAL_ERROR "${PROGRAM}\n  lacks ${count} hardening pieces:\n  ${listing}")
endif()
message(STATUS "hardened: ${PROGRAM}")
