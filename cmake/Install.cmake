# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it.
# One application id names the desktop entry, the AppStream metainfo, the icons and the MIME
# package; the program writes the same files under the user's data folder when it runs
# uninstalled (src/core/shell/FileAssociation.h), so both always agree.
include(GNUInstallDirs)

set(LYALBUM_APP_ID "org.lyalbum.lyalbum")
# LYALBUM_HOMEPAGE is set in the top CMakeLists.txt: the lyrics service's User-Agent names it too.
set(desktop_dir ${CMAKE_SOURCE_DIR}/resources/desktop)

install(TARGETS lyalbum lyalbum-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Song decoders, HEIF, tags, the video writer, lyrics downloads (Qt Network) and the list of sound
# outputs (Qt Multimedia), loaded on first use from a folder of the program's own (the executables
# find it relative to theirs); they link FFmpeg, libheif, TagLib and those Qt modules, so
# dpkg-shlibdeps still names those packages.
install(TARGETS lyalbum_av lyalbum_heif lyalbum_tags lyalbum_video lyalbum_http lyalbum_audio lyalbum_cli LIBRARY DESTINATION ${LYALBUM_PLUGIN_INSTALL_DIR})

install(FILES ${desktop_dir}/${LYALBUM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/${LYALBUM_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
configure_file(${desktop_dir}/${LYALBUM_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${LYALBUM_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${LYALBUM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${desktop_dir}/icons/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${LYALBUM_APP_ID}.png)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/resources/myQue.html DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# Manual pages are kept compressed, as man and Debian expect.
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/lyalbum-cli.1.gz
  COMMAND ${GZIP} -9nc ${desktop_dir}/lyalbum-cli.1 > ${CMAKE_BINARY_DIR}/lyalbum-cli.1.gz
  DEPENDS ${desktop_dir}/lyalbum-cli.1
  COMMENT "Compressing the manual page of lyalbum-cli")
add_custom_target(lyalbum_manpages ALL DEPENDS ${CMAKE_BINARY_DIR}/lyalbum-cli.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/lyalbum-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack -G DEB: a package for Debian 12 whose library dependencies dpkg-shlibdeps computes.
set(CPACK_PACKAGE_NAME lyalbum)
set(CPACK_PACKAGE_VENDOR "岚影音乐电子相册")
set(CPACK_PACKAGE_CONTACT "The lyalbum developers <lyalbum@lyalbum.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music photo albums, an mp3 player with lyrics and a file safe")
# One string: separate strings would be joined as a list, with ";".
set(CPACK_PACKAGE_DESCRIPTION "岚影音乐电子相册 (Lanying Music Photo Album) packs photos, music, lyrics and any \
other files into one .alb album file, optionally encrypted with a password, and shows the photos \
straight from the album. All its texts are in Simplified Chinese. lyalbum-cli works on the same \
albums from a terminal.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LYALBUM_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no library link shows: the Chinese fonts the window is drawn with, Qt's WebP and TIFF
# readers (plugins), libpulse (the player opens it with its first song), Qt's own dialog texts in
# Chinese, xdg-open for the help page, and Qt's Wayland platform for Wayland sessions without
# XWayland.
# HTTPS of the lyrics service goes through Qt's TLS plugin, which libqt6network6 ships (with
# libssl3): dpkg-shlibdeps finds that package through the http plugin's link with libQt6Network.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, qt6-image-formats-plugins, libpulse0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-ukai, qt6-translations-l10n, xdg-utils, qt6-wayland")
include(CPack)
