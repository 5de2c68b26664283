# Installs larkbox as a Linux desktop program, and packs the same files into a .deb:
#
#   cmake --install <build>                      # under /usr/local
#   cmake --install <build> --prefix ~/.local    # for one user
#   cpack --config <build>/CPackConfig.cmake     # larkbox_<version>_<arch>.deb, under /usr
#
# The program goes into bin/; its desktop entry, its AppStream metainfo and its icon in
# the hicolor theme all carry LARKBOX_APP_ID as their name, the name the window reports
# as its desktop file name. The icons are drawn for each size by
# tools/draw_pictures/draw_pictures.cpp; the entry and the metainfo live in packaging/.
if(NOT TARGET larkbox OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

include(GNUInstallDirs)

install(TARGETS larkbox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/${LARKBOX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${LARKBOX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES layout/pictures/desktop_icon_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${LARKBOX_APP_ID}.png)
endforeach()

# The .deb. Its Depends line is what dpkg-shlibdeps finds the binary linked against
# (Qt, Duktape, minizip, ...), plus what the program needs without linking it: libcurl,
# which the first transfer opens itself (web/curl_library.h), the CJK fonts that the window's Chinese text falls back to on Linux, and xdg-open,
# which opens the links. The menu and icon caches are refreshed by the triggers of the
# packages that own them, so the package has no maintainer scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME larkbox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "larkbox developers")
set(CPACK_PACKAGE_CONTACT "larkbox developers <larkbox@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/larkbox/larkbox")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PUBG companion: player look-up and graphics presets")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "larkbox (云雀盒) is a small desktop companion for the game PUBG, in one"
  "Chinese window: it looks up a player's statistics (rounds, wins, top-ten"
  "finishes, kills, best rank and rating, squad figures, Steam avatar), installs"
  "one of two graphics presets into the game's per-user settings, and links to a"
  "tutorial video, a feedback chat and the author's profile.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.88), fonts-noto-cjk, xdg-utils")
# Not needed to run: the Wayland platform (without it Qt runs through XWayland) and
# the trust store for the HTTPS avatar downloads (without it the avatar stays empty).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, ca-certificates")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
