# Clavio installed as a desktop program, and its Debian package:
#
#   cmake --build build --target package     (or: cd build && cpack -G DEB)
#
# Installed, the program is bin/clavio and reads its data (config.xml,
# layouts/, language/, skins/) from share/clavio, where app/ProgramFolders
# finds it. VelaUI is the program's own library, kept private in lib/clavio.
# Only the program, its library and its data are installed: tests,
# benchmarks and tools have no install rules.

set(CLAVIO_APP_ID org.clavio.Clavio)
set(clavio_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(clavio_packaging_out ${CMAKE_BINARY_DIR}/packaging)

# The package installs into /usr; the polkit action names the setup helper
# where the package puts it, as pkexec matches actions by the full path.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CLAVIO_SETUP_HELPER ${CPACK_PACKAGING_INSTALL_PREFIX}/libexec/clavio/clavio-setup)

# ---------------------------------------------------------------- program and library
install(TARGETS Clavio RUNTIME DESTINATION bin)
# Built it keeps its product name; on the PATH commands are lower case.
install(CODE "file(RENAME \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/Clavio\"
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/clavio\")")
install(TARGETS VelaUI LIBRARY DESTINATION lib/clavio NAMELINK_SKIP)

# ---------------------------------------------------------------- data
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION share/clavio)
install(DIRECTORY $<TARGET_FILE_DIR:Clavio>/skins DESTINATION share/clavio)

# ---------------------------------------------------------------- device access
# The package installs the rule and the module list itself; the helper is
# left for a user whose session still lacks access (it then only loads uinput
# and applies the rule).
install(PROGRAMS ${clavio_packaging}/clavio-setup DESTINATION libexec/clavio)
install(FILES ${clavio_packaging}/70-clavio.rules DESTINATION lib/udev/rules.d)
install(FILES ${clavio_packaging}/modules-load.conf DESTINATION lib/modules-load.d RENAME clavio.conf)
configure_file(${clavio_packaging}/${CLAVIO_APP_ID}.policy.in ${clavio_packaging_out}/${CLAVIO_APP_ID}.policy @ONLY)
install(FILES ${clavio_packaging_out}/${CLAVIO_APP_ID}.policy DESTINATION share/polkit-1/actions)

# ---------------------------------------------------------------- desktop
install(FILES ${clavio_packaging}/${CLAVIO_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${clavio_packaging}/${CLAVIO_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The desktop's icons are the pictures of the skin's own Clavio.ico, one per
# side, so they change with the skin's logo.
find_program(CLAVIO_PYTHON3 python3 REQUIRED)
set(clavio_icons_folder ${clavio_packaging_out}/icons)
set(clavio_icon_files)
foreach(side 16 24 32 48 64 128 256)
  list(APPEND clavio_icon_files ${clavio_icons_folder}/${side}x${side}/apps/${CLAVIO_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${clavio_icon_files}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${clavio_icons_folder}
  COMMAND ${CLAVIO_PYTHON3} ${clavio_packaging}/ico-to-pngs.py $<TARGET_FILE_DIR:Clavio>/skins/theme1/Clavio.ico
          ${clavio_icons_folder} ${CLAVIO_APP_ID}
  DEPENDS ${clavio_packaging}/ico-to-pngs.py ${CMAKE_BINARY_DIR}/tools/skin_generator/skin.stamp
  COMMENT "Writing the desktop icons from the skin's Clavio.ico"
  VERBATIM)

# Debian wants the change log and manual page compressed, reproducibly (-n).
set(clavio_changelog ${clavio_packaging_out}/changelog.gz)
set(clavio_manual ${clavio_packaging_out}/clavio.1.gz)
add_custom_command(
  OUTPUT ${clavio_changelog} ${clavio_manual}
  COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\" && gzip -9n -c \"$3\" >\"$4\"" sh
          ${clavio_packaging}/changelog ${clavio_changelog} ${clavio_packaging}/clavio.1 ${clavio_manual}
  DEPENDS ${clavio_packaging}/changelog ${clavio_packaging}/clavio.1
  VERBATIM)
add_custom_target(clavio_install_files ALL DEPENDS ${clavio_icon_files} ${clavio_changelog} ${clavio_manual})
add_dependencies(clavio_install_files clavio_skin)

install(DIRECTORY ${clavio_icons_folder}/ DESTINATION share/icons/hicolor)
install(FILES ${clavio_manual} DESTINATION share/man/man1)
install(FILES ${clavio_packaging}/copyright ${clavio_changelog} DESTINATION share/doc/clavio)

# ---------------------------------------------------------------- Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME clavio)
set(CPACK_PACKAGE_VENDOR Clavio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Clavio Developers <clavio@example.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://www.example.com/clavio)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configure the keys and lights of a USB RGB keyboard")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Clavio configures a USB gaming keyboard with per-key RGB lighting. From a
picture of the keyboard, keys get new functions per profile: another key, a
media key, a mouse button, a macro, a shortcut, or nothing. Macros are
recorded and played, light effects picked and single keys painted, and the
lights can follow the music or the screen. Profiles are exported and imported
as XML files.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# File dialogs go through zenity, the setup helper through pkexec; the skin's
# texts are drawn in Liberation Sans, Chinese in WenQuanYi Micro Hei.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-wqy-microhei, zenity, pkexec")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${clavio_packaging}/postinst ${clavio_packaging}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")
include(CPack)
