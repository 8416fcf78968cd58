# The hardening every build gets, so that the program the tests run is the one users get:
# a stack protector, fortified libc calls where the compiler can see a buffer's size, and
# on Linux shadow-stack and branch-target marks and an import table made read-only before
# the program starts (PIE as the compiler gives it). tests/check_hardening.cmake reads
# these facts back from the finished programs.
set(cxx $<COMPILE_LANGUAGE:CXX>)
# The commands every source is compiled with, for the test that reads the protector back
# (build/compile_commands.json).
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
add_compile_options($<${cxx}:-fstack-protector-strong>)
# Fortified calls need optimisation, and the sanitizers check the same calls better.
if(NOT ZELK_SANITIZE)
  add_compile_options($<$<AND:${cxx},$<NOT:$<CONFIG:Debug>>>:-U_FORTIFY_SOURCE$<SEMICOLON>-D_FORTIFY_SOURCE=2>)
endif()
if(WIN32)
  # mingw-w64 takes the stack protector and the checked calls from GCC's libssp, which
  # the flag at link time brings in (statically: no DLL beside the program).
  add_link_options(-fstack-protector-strong)
else()
  add_compile_options($<${cxx}:-fcf-protection>)
  add_link_options(LINKER:-z,relro,-z,now)
endif()
