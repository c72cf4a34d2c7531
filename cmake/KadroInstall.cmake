# What `cmake --install` and the Debian package put where: the programs in bin/, the program data
# in share/kadro/, and what the desktop expects of a program — its menu entries, the file types of
# labels, text labels and job files, its icon in the hicolor theme and its manual pages.

# The manual pages are made from the README's sections whenever the README changes, so the two
# say the same (scripts/make-manpages names which section goes into which page).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KADRO_MAN_OUT ${CMAKE_BINARY_DIR}/share/man)
set(KADRO_MAN_PAGES man1/kadro.1 man1/kadro-printer-setup.1 man1/kadro-auto.1 man1/kcheck.1 man5/kadro-job.5)
set(_man_outputs "")
foreach(page ${KADRO_MAN_PAGES})
  list(APPEND _man_outputs ${KADRO_MAN_OUT}/${page} ${KADRO_MAN_OUT}/${page}.gz)
endforeach()
add_custom_command(OUTPUT ${_man_outputs}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/make-manpages ${CMAKE_SOURCE_DIR}/README.md
          ${KADRO_MAN_OUT} --gzip
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/scripts/make-manpages VERBATIM)
add_custom_target(kadro_manpages ALL DEPENDS ${_man_outputs})

install(TARGETS kadro kcheck kadro-printer-setup kadro-auto RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The desktop files and icons go where the desktop looks for them, not into the program data.
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kadro
  PATTERN desktop EXCLUDE PATTERN icons EXCLUDE)
install(FILES data/desktop/kadro.desktop data/desktop/kadro-job.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/desktop/kadro.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(DIRECTORY data/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# Debian asks every package for its copyright file and its changelog in its doc folder; the
# changelog compressed without a name or a time, so the same sources make the same package.
install(FILES cmake/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kadro)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/share/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/doc
  COMMAND gzip -n -9 -c ${CMAKE_SOURCE_DIR}/cmake/debian/changelog > ${CMAKE_BINARY_DIR}/share/doc/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/debian/changelog)
add_custom_target(kadro_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/share/doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/share/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kadro)
foreach(page ${KADRO_MAN_PAGES})
  get_filename_component(_section ${page} DIRECTORY)
  install(FILES ${KADRO_MAN_OUT}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${_section})
endforeach()

# The Debian package (scripts/package): its run-time dependencies are what dpkg-shlibdeps finds the
# programs linked against, nothing more. The desktop's own packages (shared-mime-info,
# desktop-file-utils, the icon cache) update their databases through their dpkg triggers.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kadro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kadro maintainers <maintainers@kadro.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "label designer and print engine")
# The long description only: the summary above is its first line in the package, and the lines
# get their leading blank there too (a line that starts with two would show as preformatted).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "kadro lays out labels on a page model that matches the label stock and the
printer (text, paragraphs, rich text, barcodes, pictures, shapes and groups),
fills them from fixed text, variables, functions and databases, and prints
them in series to printer queues, to label printers or to files. Other
programs drive it through automation, job files and the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The help book opens in the desktop's browser through xdg-open, and where that is missing through
# the browser Debian's sensible-browser picks.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "sensible-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Purging the package also takes the machine settings an administrator's run of kadro wrote.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
