# The Debian package: zelk_2.0.0_amd64.deb, made by scripts/package with CPack.

# The project's public address and AppStream id, used by the metainfo and the copyright file.
set(ZELK_HOMEPAGE "https://zelk.example.org" CACHE STRING "Zelk's web page; screenshots are under /screenshots")
set(ZELK_APPSTREAM_ID "org.example.zelk" CACHE STRING "Zelk's AppStream component id")
set(ZELK_MAINTAINER "l'équipe Zelk <zelk@example.org>" CACHE STRING "The package's maintainer")

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/zelk)

# The copyright file in Debian's machine-readable form, its licence text taken from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^MIT License\n\n(Copyright \\(c\\) )?([^\n]*)\n\n" "" terms "${license}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" holder "${license}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" terms "${terms}")
string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REGEX REPLACE "\n" "\n " terms " ${terms}")
file(WRITE ${generated}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Zelk
Source: ${ZELK_HOMEPAGE}

Files: *
Copyright: ${holder}
License: Expat

License: Expat
${terms}
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

configure_file(${packaging}/zelk.metainfo.xml.in ${generated}/${ZELK_APPSTREAM_ID}.metainfo.xml @ONLY)

# Manual pages and changelog go in compressed, as Debian wants them.
find_program(ZELK_GZIP gzip REQUIRED)
function(zelk_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${ZELK_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
zelk_gzip(${packaging}/zelk.1 ${generated}/en/zelk.1.gz)
zelk_gzip(${packaging}/zelk.fr.1 ${generated}/fr/zelk.1.gz)
zelk_gzip(${packaging}/changelog ${generated}/changelog.gz)
file(MAKE_DIRECTORY ${generated}/en ${generated}/fr)
add_custom_target(zelk_packaging_files ALL
  DEPENDS ${generated}/en/zelk.1.gz ${generated}/fr/zelk.1.gz ${generated}/changelog.gz)

install(FILES ${generated}/en/zelk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/fr/zelk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/fr/man1)
install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${docdir})
install(FILES ${generated}/${ZELK_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/zelk.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zelk)

# A stripped install (the package's) also drops the compiler's .comment and the .note
# section, as Debian's own packages do; the build id and the other notes stay.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zelk\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGE_VENDOR "Varn")
set(CPACK_PACKAGE_CONTACT "${ZELK_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZELK_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "encrypt or decrypt a file with a key file
Zelk (Varn's Encryption Tool, 128-bit edition) encrypts or decrypts one file
at a time with a key file, in a small window whose interface is in French.

The key file may be any file of at least one byte; its first 15 bytes are
used over and over, by a sum modulo 256 or a bitwise XOR. The output is the
input path followed by .zlk, exactly as long as the input, and is put in
place only when the whole run has succeeded.

It is a simple cipher for casual use, not a protection against a determined
attacker.")
# The libraries come from dpkg-shlibdeps; the rest is loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-wayland, qt6-translations-l10n")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
