# What the Windows build adds to the common one.

# Wide-character Win32 API everywhere; no min/max macros from windows.h.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  # Runs each .exe under wine in a private prefix inside the build folder, with the
  # environment wine needs here (a UTF-8 locale, or accented file names fail).
  set(ZELK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "wine prefix of the tests")
  # Into the script as shell words in single quotes, whatever the folder's name holds.
  foreach(name ZELK_WINEPREFIX ZELK_WINE)
    string(REPLACE "'" "'\\''" quoted "${${name}}")
    set(${name}_WORD "'${quoted}'")
  endforeach()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE
                 @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()
