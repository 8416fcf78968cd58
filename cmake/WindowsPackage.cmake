# The zip for users: Zelk128.exe, a short read-me in French and English, and the licence,
# as Windows text files (CRLF line ends, UTF-8 with a byte-order mark so that Notepad shows
# the accents).
function(zelk_windows_text source destination)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  string(ASCII 239 187 191 bom)
  file(WRITE ${destination} "${bom}${text}")
endfunction()

set(package_files ${CMAKE_BINARY_DIR}/package)
zelk_windows_text(${PROJECT_SOURCE_DIR}/resources/LISEZMOI-README.txt ${package_files}/LISEZMOI-README.txt)
zelk_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${package_files}/LICENSE.txt)
install(FILES ${package_files}/LISEZMOI-README.txt ${package_files}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Zelk128)
set(CPACK_PACKAGE_VENDOR Varn)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Varn's Encryption Tool - Bridé 128 bits")
set(CPACK_PACKAGE_VERSION 2.0)
set(CPACK_PACKAGE_FILE_NAME Zelk128-2.0-windows)
set(CPACK_STRIP_FILES ON)
include(CPack)
