# Installs the program folder under /opt/velmora and makes a .deb with CPack
# (`scripts/package.sh`). The layout is the program folder of a build: the
# executables, the plugin and resources/ side by side, so an installed copy runs
# exactly like build/bin, only from a folder its users cannot write.
# On Windows the same folder is the root of a zip (`cpack -G ZIP`), with Qt's
# libraries deployed beside the executable by windeployqt.
if(WIN32)
  set(VELMORA_INSTALL_DIR .)
else()
  set(VELMORA_INSTALL_DIR opt/velmora)
endif()

install(TARGETS velmora RUNTIME DESTINATION ${VELMORA_INSTALL_DIR})
# Helper programs join the folder when they are part of the build (the CPU
# group assigner and the HUD magnifier are built into resources/optimizer_helper
# and resources/hud_magnifier and come with it).
foreach(helper updater)
  if(TARGET ${helper})
    install(TARGETS ${helper} RUNTIME DESTINATION ${VELMORA_INSTALL_DIR})
  endif()
endforeach()
# resources/ as the build leaves it: the copied sources plus what the build
# makes there (the status plugin, the game database).
# The database's text seed stays behind: the built ro_data.db is what ships.
install(DIRECTORY ${VELMORA_BIN_DIR}/resources/ DESTINATION ${VELMORA_INSTALL_DIR}/resources
        USE_SOURCE_PERMISSIONS PATTERN dbseed EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/program/ DESTINATION ${VELMORA_INSTALL_DIR})

if(WIN32)
  find_program(VELMORA_WINDEPLOYQT windeployqt HINTS ${Qt6_DIR}/../../../bin)
  if(VELMORA_WINDEPLOYQT)
    install(CODE "execute_process(COMMAND \"${VELMORA_WINDEPLOYQT}\" --release --no-translations
                  --dir \"\${CMAKE_INSTALL_PREFIX}\" \"\${CMAKE_INSTALL_PREFIX}/velmora.exe\")")
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME Velmora)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  return()
endif()

# The package manager owns this copy: the program offers no self-update.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/package-managed DESTINATION ${VELMORA_INSTALL_DIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/linux/velmora-launcher.sh
        DESTINATION usr/bin RENAME velmora)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/velmora.desktop DESTINATION usr/share/applications)
foreach(size 16 32 48 64 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/icons/velmora-${size}.png
          DESTINATION usr/share/icons/hicolor/${size}x${size}/apps RENAME velmora.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "Velmora developers <dev@velmora-app.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Countdown timers and alerts beside the Ragnarok Online client")
# Destinations above are relative to the root: /opt/velmora and /usr/...
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmora-app.net/")
# Depends from the linked shared libraries; the packages below are loaded at
# run time (Qt and GStreamer plugins, the Korean font) and so are invisible to
# dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, fonts-nanum, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
include(CPack)
