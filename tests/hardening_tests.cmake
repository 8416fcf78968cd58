# Every C and C++ source of every build, the sanitizers' too, gets the strong stack
# protector, read from the commands the build runs; the fixture's commands show the check
# names each source built with a weaker one, and nothing else.
set(check_protector -P ${CMAKE_CURRENT_SOURCE_DIR}/check_stack_protector.cmake)
if(CMAKE_EXPORT_COMPILE_COMMANDS AND CMAKE_GENERATOR MATCHES "Ninja|Makefiles")
  add_test(NAME every_source_is_built_with_the_strong_stack_protector
           COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json
                   -DUNPROTECTED=hardening_fixture_bare ${check_protector})
endif()
set(protector_fixture -DCOMMANDS=${CMAKE_CURRENT_SOURCE_DIR}/stack_protector_fixture/compile_commands.json
                      -DUNPROTECTED=bare_fixture)
set(weak_plain "engine/plain\\.cpp: -fstack-protector\n")
set(weak_missing "engine/none\\.cpp: no stack protector\n")
set(weak_undone "mainwindow/undone\\.cpp: -fno-stack-protector\n")
set(weak_nothing_else "  3 sources without -fstack-protector-strong:")
foreach(case plain missing undone nothing_else)
  add_test(NAME stack_protector_check_catches_${case} COMMAND ${CMAKE_COMMAND} ${protector_fixture} ${check_protector})
  set_tests_properties(stack_protector_check_catches_${case} PROPERTIES PASS_REGULAR_EXPRESSION "${weak_${case}}")
endforeach()

# The program users get carries the hardening every build gets (read back from the file
# the tests ran); a program built without it shows the check names each missing piece.
if(ZELK_SANITIZE)
  return()  # not the shipped program, and built its own way
endif()
# Each case of the unhardened program: the test's name and the start of the line it expects.
if(WIN32)
  set(shipped Zelk128)
  set(reader -DOBJDUMP=${CMAKE_OBJDUMP})
  set(undone_links LINKER:--disable-dynamicbase,--disable-high-entropy-va,--disable-nxcompat)
  set(bare_lacks random_base=DYNAMIC_BASE wide_random_base=HIGH_ENTROPY_VA no_run_data=NX_COMPAT)
else()
  set(shipped zelk)
  set(reader -DREADELF=${CMAKE_READELF})
  set(undone_links -no-pie LINKER:-z,norelro,-z,lazy)
  set(bare_lacks random_base=PIE read_only_after_load=GNU_RELRO eager_binding=BIND_NOW)
endif()
list(APPEND bare_lacks stack_protector=__stack_chk_fail "fortified_calls=checked C library call")
set(check_hardening ${reader} -P ${CMAKE_CURRENT_SOURCE_DIR}/check_hardening.cmake)

if(TARGET ${shipped})
  add_test(NAME program_is_hardened
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${shipped}> -DFORTIFIED=$<NOT:$<CONFIG:Debug>>
                   ${check_hardening})
endif()

add_executable(hardening_fixture_bare hardening_fixture.cpp)
target_compile_options(hardening_fixture_bare PRIVATE -fno-stack-protector -U_FORTIFY_SOURCE
                       $<$<NOT:$<BOOL:${WIN32}>>:-fcf-protection=none -fno-pie>)
target_link_options(hardening_fixture_bare PRIVATE ${undone_links})
list(LENGTH bare_lacks count)
list(APPEND bare_lacks "nothing_else=${count} hardening pieces")
foreach(case IN LISTS bare_lacks)
  string(REGEX REPLACE "=.*" "" name "${case}")
  string(REGEX REPLACE "^[^=]*=" "" line "${case}")
  add_test(NAME hardening_check_catches_${name}
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:hardening_fixture_bare> ${check_hardening})
  set_tests_properties(hardening_check_catches_${name} PROPERTIES PASS_REGULAR_EXPRESSION "(  no|lacks) ${line}[: ]")
endforeach()
