# The game as a desktop program: where an install puts it, its icons, desktop entry and manual page, and
# the Debian package CPack makes of that install.
#   cmake --install BUILD --prefix PREFIX   (./rumble install [PREFIX])
#   PREFIX/bin/rumble                        the game
#   PREFIX/share/street-rumble/              its data, found relative to the binary
# (the package follows Debian's rule for games: /usr/games/rumble and /usr/share/games/street-rumble)
#   PREFIX/share/applications/street-rumble.desktop, PREFIX/share/icons/hicolor/NxN/apps/street-rumble.png
#   PREFIX/share/man/man6/rumble.6.gz, PREFIX/share/doc/street-rumble/{copyright,changelog.gz}
set(CMAKE_INSTALL_DOCDIR share/doc/street-rumble CACHE PATH "Documentation of the package")
include(GNUInstallDirs)
set(RUMBLE_PACKAGE_MAINTAINER "Korvane studio <packages@korvane.example>" CACHE STRING
  "Maintainer named in the package and its changelog")

set(RUMBLE_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/street-rumble CACHE STRING
  "Where the game's data goes, under the prefix")

# The data folder as seen from the binary's folder, whatever prefix the install is given later.
set(data_dir ${RUMBLE_INSTALL_DATA})
file(RELATIVE_PATH data_from_bin /p/${CMAKE_INSTALL_BINDIR} /p/${data_dir})
target_compile_definitions(engine_assets PRIVATE RUMBLE_DATA_FROM_BIN="${data_from_bin}"
  RUMBLE_BUILD_DIR="$<TARGET_FILE_DIR:rumble>")
# The manual page names the folder (a package lays it out as a game, under share/games).
string(REPLACE "-" "\\-" data_from_bin_man "${data_from_bin}")

# The icon at the desktop's sizes, painted by the same code that gives the window its icon.
set(icon_sizes 16 22 24 32 48 64 128 256 512)
set(icon_dir ${CMAKE_BINARY_DIR}/icons/hicolor)
set(icon_files)
foreach(size ${icon_sizes})
  list(APPEND icon_files ${icon_dir}/${size}x${size}/apps/street-rumble.png)
endforeach()
add_executable(write_icons ${CMAKE_SOURCE_DIR}/tools/write_icons.cpp)
target_link_libraries(write_icons PRIVATE engine_render engine_window)
add_custom_command(OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:write_icons> ${icon_dir} ${icon_sizes}
  DEPENDS write_icons
  COMMENT "Painting the icon")

# Compressed as Debian wants them: the most, and without a time stamp, so a rebuild gives the same bytes.
set(pkg ${CMAKE_SOURCE_DIR}/packaging/linux)
configure_file(${pkg}/rumble.6 ${CMAKE_BINARY_DIR}/packaging/rumble.6 @ONLY)
configure_file(${pkg}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
configure_file(${pkg}/copyright ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
set(gz_files)
foreach(f rumble.6 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${f}.gz
    COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/${f} > ${CMAKE_BINARY_DIR}/packaging/${f}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/${f})
  list(APPEND gz_files ${CMAKE_BINARY_DIR}/packaging/${f}.gz)
endforeach()
add_custom_target(desktop_files ALL DEPENDS ${icon_files} ${gz_files})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
install(TARGETS rumble RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The baked navigation meshes are data too; nothing of the source tree is read once installed.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${data_dir} FILE_PERMISSIONS OWNER_READ OWNER_WRITE
  GROUP_READ WORLD_READ)
install(FILES ${pkg}/street-rumble.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_BINARY_DIR}/packaging/rumble.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: cpack -G DEB in the build folder (./rumble package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME street-rumble)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvane studio")
set(CPACK_PACKAGE_CONTACT ${RUMBLE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D street brawler")
set(CPACK_PACKAGE_DESCRIPTION "Pick a fighter, pick a mission and a level, and beat every opponent on the
street before the countdown runs out. Punch, kick, charge a special attack, and
lift parked cars to throw them. Twenty levels, played with the keyboard, a game
pad or the mouse; the keys can be changed in the settings.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binary links are found by dpkg-shlibdeps; what it only opens at run time is named here:
# the GL and EGL libraries SDL loads, and the font the UI draws with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dh_strip's extra: the sections a plain strip leaves that only say which compiler made the binary.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/strip_notes.cmake)
include(CPack)
unset(data_dir)
unset(data_from_bin)
unset(data_from_bin_man)
unset(pkg)
