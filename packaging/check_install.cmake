# Installs the build into PREFIX and checks the result: the layout, the desktop entry (through
# desktop-file-validate) and the installed player itself, which must find its library from there.
# cmake -DBUILD_DIR=... -DPREFIX=... -DVERSION=... -P check_install.cmake

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Installing failed (${result}): ${errors}")
endif()

foreach(file
    bin/tavolinquester
    lib/libtavolinquester-platform.so
    share/tavolinquester/package/MainPage.xaml
    share/tavolinquester/package/classes.manifest
    share/tavolinquester/package/quillmark.so
    share/applications/org.tavolinquester.Player.desktop
    share/icons/hicolor/scalable/apps/org.tavolinquester.Player.svg)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "The installed tree lacks ${file}")
  endif()
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(NOT DESKTOP_FILE_VALIDATE)
  message(FATAL_ERROR "desktop-file-validate is missing (Debian package desktop-file-utils): scripts/install-dependencies installs it")
endif()
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/org.tavolinquester.Player.desktop
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate does not accept the desktop entry:\n${output}")
endif()

# --version needs no display; it runs only when the loader finds the installed library.
execute_process(COMMAND ${PREFIX}/bin/tavolinquester --version
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output STREQUAL "tavolinquester ${VERSION}\n")
  message(FATAL_ERROR "The installed player answered --version with ${result}: '${output}' ${errors}")
endif()
