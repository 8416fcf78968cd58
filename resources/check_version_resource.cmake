# Compiles the version resource with windres, reads it back, and checks the fields
# Windows shows for the program file.
get_filename_component(rc_dir ${RC} DIRECTORY)
execute_process(
  COMMAND ${WINDRES} --preprocessor=cpp --preprocessor-arg=-xc -I ${rc_dir} -i ${RC} -O coff -o ${OUT}
  WORKING_DIRECTORY ${rc_dir} RESULT_VARIABLE compiled ERROR_VARIABLE errors)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "windres cannot compile ${RC}: ${errors}")
endif()
execute_process(COMMAND ${WINDRES} -J coff -i ${OUT} -O rc OUTPUT_VARIABLE text RESULT_VARIABLE read)
if(NOT read EQUAL 0)
  message(FATAL_ERROR "windres cannot read back ${OUT}")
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
