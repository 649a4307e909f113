# Versions of the libraries the program uses and ships, for the About box and
# the licence document (shell/third_party.*). Qt's come from its package
# configuration, OpenBLAS's from pkg-config and the page libraries' from the
# lock file that npm ci installs them by; Armadillo, Boost and pugixml are
# read from their own version macros in the code.
set(MW_TP_QT_VERSION "${Qt6_VERSION}")
set(MW_TP_QTWEBENGINE_VERSION "${Qt6WebEngineWidgets_VERSION}")
set(MW_TP_QTWEBCHANNEL_VERSION "${Qt6WebChannel_VERSION}")

pkg_check_modules(MW_OPENBLAS QUIET openblas)
set(MW_TP_OPENBLAS_VERSION "${MW_OPENBLAS_VERSION}")

if(MW_PAGE_LIBS STREQUAL "debian")
  # The upstream part of the installed Debian packages' versions
  # ("1.7.1~dfsg-7" -> 1.7.1).
  foreach(_spec leaflet:libjs-leaflet:BSD-2-Clause jquery:libjs-jquery:MIT jquery-ui:libjs-jquery-ui:MIT)
    string(REPLACE ":" ";" _spec "${_spec}")
    list(GET _spec 0 _pkg)
    list(GET _spec 1 _deb)
    list(GET _spec 2 _lic)
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${_deb} OUTPUT_VARIABLE _ver
                    RESULT_VARIABLE _rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT _rc EQUAL 0 OR _ver STREQUAL "")
      message(FATAL_ERROR "MW_PAGE_LIBS=debian needs the Debian package ${_deb}")
    endif()
    string(REGEX REPLACE "^([0-9]+:)?([0-9.]+).*$" "\\2" _ver "${_ver}")
    string(TOUPPER "${_pkg}" _var)
    string(REPLACE "-" "" _var "${_var}")
    set(MW_TP_${_var}_VERSION "${_ver}")
    set(MW_TP_${_var}_LICENSE "${_lic}")
  endforeach()
else()
  set(_mw_lock ${CMAKE_SOURCE_DIR}/map/page/package-lock.json)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_mw_lock})
  file(READ ${_mw_lock} _mw_lock_json)
  foreach(_pkg leaflet jquery jquery-ui)
    string(TOUPPER "${_pkg}" _var)
    string(REPLACE "-" "" _var "${_var}")
    string(JSON _ver ERROR_VARIABLE _err GET "${_mw_lock_json}" packages "node_modules/${_pkg}" version)
    if(_err)
      message(FATAL_ERROR "map/page/package-lock.json names no version of ${_pkg}")
    endif()
    string(JSON _lic ERROR_VARIABLE _err GET "${_mw_lock_json}" packages "node_modules/${_pkg}" license)
    if(_err)
      set(_lic "")
    endif()
    set(MW_TP_${_var}_VERSION "${_ver}")
    set(MW_TP_${_var}_LICENSE "${_lic}")
  endforeach()
endif()

configure_file(${CMAKE_SOURCE_DIR}/cmake/third_party_versions.h.in
               ${CMAKE_BINARY_DIR}/generated/mw_third_party_versions.h @ONLY)
