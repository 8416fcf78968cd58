# Reads the resources back with windres and checks the fields Windows shows for the
# program file: from the finished program (-DEXE=Zelk128.exe), or from zelk.rc compiled
# here (-DRC=zelk.rc -DOUT=object).
if(EXE)
  execute_process(COMMAND ${WINDRES} -i ${EXE} -O rc OUTPUT_VARIABLE text RESULT_VARIABLE read)
  if(NOT read EQUAL 0)
    message(FATAL_ERROR "windres cannot read the resources of ${EXE}")
  endif()
  # The program also carries its two icons, the banner and its manifest.
  foreach(line "1 14 /* RT_GROUP_ICON */" "2 14 /* RT_GROUP_ICON */" "101 RCDATA" "1 24 /* RT_MANIFEST */"
               "dpiAware" "Microsoft.Windows.Common-Controls")
    string(FIND "${text}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${EXE} lacks: ${line}")
    endif()
  endforeach()
  # Icon 1, the program's own and the About window's, in 24-bit colour; icon 2, the main
  # window's, in 256 colours: 32 x 32 bitmaps whose planes and bits per pixel read 1, 24 or 8.
  foreach(icon "1 3 /\\* RT_ICON \\*/[^,]*, 0x20L *, 0x40L *, 0x180001L"
               "2 3 /\\* RT_ICON \\*/[^,]*, 0x20L *, 0x40L *, 0x80001L")
    if(NOT text MATCHES "${icon}")
      message(FATAL_ERROR "${EXE}: icon not as expected: ${icon}")
    endif()
  endforeach()
else()
  get_filename_component(rc_dir ${RC} DIRECTORY)
  get_filename_component(rc_name ${RC} NAME)
  # windres hands its preprocessor one shell line, which a quote in the clone's path would
  # break: from the file's own folder, only its name is given.
  execute_process(
    COMMAND ${WINDRES} --preprocessor=cpp --preprocessor-arg=-xc -I . -i ${rc_name} -O coff -o ${OUT}
    WORKING_DIRECTORY ${rc_dir} RESULT_VARIABLE compiled ERROR_VARIABLE errors)
  if(NOT compiled EQUAL 0)
    message(FATAL_ERROR "windres cannot compile ${RC}: ${errors}")
  endif()
  execute_process(COMMAND ${WINDRES} -J coff -i ${OUT} -O rc OUTPUT_VARIABLE text RESULT_VARIABLE read)
  if(NOT read EQUAL 0)
    message(FATAL_ERROR "windres cannot read back ${OUT}")
  endif()
endif()
set(expected
  "FILEVERSION 2, 0, 0, 0"
  "PRODUCTVERSION 2, 0, 0, 0"
  "BLOCK \"040904B0\""
  "VALUE \"FileVersion\", \"2.00\""
  "VALUE \"ProductVersion\", \"2.00\""
  "VALUE \"FileDescription\", L\"Varn's Encryption Tool - Brid\\351 128 bits\""
  "VALUE \"ProductName\", L\"Varn's Encryption Tool - Brid\\351 128 bits\""
  "VALUE \"InternalName\", \"Zelk128\""
  "VALUE \"OriginalFilename\", \"Zelk128.exe\""
  "VALUE \"Translation\", 0x409, 1200")
foreach(line IN LISTS expected)
  string(FIND "${text}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "version resource lacks: ${line}\n${text}")
  endif()
endforeach()
string(REGEX MATCHALL "BLOCK \"[0-9A-F]+\"" tables "${text}")
list(LENGTH tables count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one string table, found ${count}")
endif()
