# Installation in the usual Debian layout and the .debs made from it.
#
#   bin/meshwright, bin/meshwright-cli
#   bin/meshwright-mpi, share/doc/meshwright-mpi/copyright   (package meshwright-mpi)
#   share/meshwright/meshwright-defaults.ini      all-users defaults
#   share/meshwright/docs/*.pdf                   user guides and licence
#   share/applications/meshwright.desktop
#   share/mime/packages/meshwright.xml            project and results files
#   share/icons/hicolor/NxN/apps/meshwright.png, scalable/apps/meshwright.svg
#   share/man/man1/, share/bash-completion/completions/   (see below)
#   share/doc/meshwright/copyright
#
# The program finds share/meshwright relative to its own executable
# (../share/meshwright), so the tree works under any prefix and from a
# package unpacked anywhere.
include(GNUInstallDirs)

# Two packages: meshwright (the desktop program and meshwright-cli) and,
# where the build has it, meshwright-mpi (the cluster runs), so that the
# desktop package does not pull in Open MPI. Every install rule without a
# COMPONENT belongs to meshwright.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME meshwright)

set(MW_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/meshwright)

install(TARGETS meshwright-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET meshwright-mpi)
  install(TARGETS meshwright-mpi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT mpi)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/meshwright-mpi
          RENAME copyright COMPONENT mpi)
endif()
if(TARGET meshwright)
  install(TARGETS meshwright RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/resources/meshwright-defaults.ini DESTINATION ${MW_DATA_SUBDIR})
  install(FILES ${MW_HELP_DOCS} DESTINATION ${MW_DATA_SUBDIR}/docs)
  install(FILES ${MW_INSTALLED_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          RENAME meshwright.desktop)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/meshwright-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME meshwright.xml)
  foreach(_n 16 22 24 32 48 64 128 256 512)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/meshwright-${_n}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_n}x${_n}/apps RENAME meshwright.png)
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/meshwright.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/meshwright RENAME copyright)

# Manual pages and bash completion are made from the command line's option
# table by the targets that generate them. Each such target adds its outputs
# to these global properties (set_property(GLOBAL APPEND PROPERTY ...)); they
# are installed from here, so that the layout stays in one file.
#   MW_MAN1_PAGES        files NAME.1 -> share/man/man1
#   MW_BASH_COMPLETIONS  files named as the command -> share/bash-completion/completions
get_property(_mw_man1 GLOBAL PROPERTY MW_MAN1_PAGES)
if(_mw_man1)
  install(FILES ${_mw_man1} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
get_property(_mw_completions GLOBAL PROPERTY MW_BASH_COMPLETIONS)
if(_mw_completions)
  install(FILES ${_mw_completions} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

# The .debs: `make package` (or `cpack -G DEB` in the build folder). Their
# Depends come from the libraries the programs link (dpkg-shlibdeps), plus
# what the programs load at run time without linking it: the browser's
# helper process, Qt's platform plugins and Qt's own German texts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME meshwright)
set(CPACK_PACKAGE_VENDOR "Velmora AG")
set(CPACK_PACKAGE_CONTACT "Velmora AG <support@velmora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Planning tool for wireless mesh networks of stationary radio nodes")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL meshwright)
set(CPACK_DEBIAN_MESHWRIGHT_PACKAGE_NAME meshwright)
# The long descriptions; CPack puts the summary above each.
set(CPACK_DEBIAN_MESHWRIGHT_DESCRIPTION
  "Places the nodes of a network on a map, simulates its radio channel, routing\nand slot scheduling, and ranks the candidate sets of aggregation nodes.\nIncludes the command line meshwright-cli.")
set(CPACK_DEBIAN_MESHWRIGHT_PACKAGE_DEPENDS "libqt6webenginecore6-bin, qt6-qpa-plugins, qt6-translations-l10n")
if(TARGET meshwright-mpi)
  # Its libraries (Open MPI's among them) by dpkg-shlibdeps, and mpirun,
  # which starts it.
  list(APPEND CPACK_COMPONENTS_ALL mpi)
  set(CPACK_DEBIAN_MPI_PACKAGE_NAME meshwright-mpi)
  set(CPACK_DEBIAN_MPI_PACKAGE_DEPENDS "openmpi-bin")
  set(CPACK_DEBIAN_MPI_DESCRIPTION
    "meshwright-mpi: the simulate command of meshwright-cli over the processes\nof an MPI job (Open MPI, started by mpirun or a cluster's scheduler); the\ncandidate sets of one or many networks spread over the machines, with the\noutput of a one-process run.")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
