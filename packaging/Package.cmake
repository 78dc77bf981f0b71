# The Debian package, built by scripts/package.sh with "cpack -G DEB" from a tree configured with
# Debian's hardening flags. Its files are exactly those of "cmake --install" with prefix /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnok)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varnok developers")
set(CPACK_PACKAGE_CONTACT "${VARNOK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scramble and restore large files in an instant")
# The synopsis is the summary above; CPack indents these lines and turns empty ones into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Varnok makes large files unrecognisable in an instant and gives them back
just as fast. It scrambles only the first and last blocks of a file with a
password-derived key stream and appends a 32-byte trailer, so even a
multi-gigabyte video is done in a fraction of a second when worked on in
place. It restores and checks such files, and reads the layouts of earlier
releases.

The package holds the desktop program varnok, which opens .vnv files, the
command-line tool varnok-cli, and the right-click commands of Dolphin, Nemo,
PCManFM-Qt, Caja, GNOME Files (with nautilus-python) and Thunar (with
thunarx-python); without thunarx-python, varnok-user-actions adds those of
Thunar for a user.

Varnok obfuscates; it is not encryption: the middle of a scrambled file
stays readable and the empty password uses a fixed default key.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARNOK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Merged with the libraries' dependencies: Qt's Korean catalogue, which the desktop program loads
# so that Qt's own buttons and menus read Korean as its own texts do, and a font that covers
# Hangul, without which every Korean text (the window, the menu commands) shows as empty boxes on
# a system that has none yet.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-nanum | fonts-noto-cjk")
# Without the first three the .vnv type, the icons and the menu entry are not shown; without
# nautilus-python GNOME Files does not load Varnok's menu extension. apt installs recommended
# packages by default.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, hicolor-icon-theme, desktop-file-utils, python3-nautilus")
# With one of the first two Qt shows the desktop's own file and folder dialogs (the portal's, or
# GTK's on GNOME) for Ctrl+O and Ctrl+Shift+O; without, its own. KDE brings its own platform
# theme. thunarx-python loads Varnok's Thunar extension, which offers each command only for its
# files; it brings Thunar itself along, so it is only suggested.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
    "qt6-xdgdesktopportal-platformtheme, qt6-gtk-platformtheme, thunarx-python")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
