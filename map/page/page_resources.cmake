# The map page as Qt resources of mw_map_ui (qrc:/map/...): our HTML, CSS and
# scripts, the pinned npm libraries (Leaflet, jQuery, jQuery UI with its
# theme), the marker badges and the offline grid tile drawn at build time.
#
# The npm packages come from map/page/node_modules (made by `make page`);
# when that folder is missing, `npm ci` fills a copy in the build folder, so
# a plain CMake build works in any checkout. With MW_PAGE_LIBS=debian the
# libraries are those of Debian's libjs-* packages instead.
set(MW_PAGE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/page)
if(MW_PAGE_LIBS STREQUAL "debian")
  # The installed Debian packages libjs-leaflet, libjs-jquery and
  # libjs-jquery-ui; npm is not needed.
  set(_js /usr/share/javascript)
  set(MW_PAGE_LEAFLET_JS ${_js}/leaflet/leaflet.js)
  set(MW_PAGE_LEAFLET_CSS ${_js}/leaflet/leaflet.css)
  set(MW_PAGE_LEAFLET_IMAGES ${_js}/leaflet/images)
  set(MW_PAGE_JQUERY_JS ${_js}/jquery/jquery.min.js)
  set(MW_PAGE_JQUERYUI_JS ${_js}/jquery-ui/jquery-ui.min.js)
  set(MW_PAGE_JQUERYUI_CSS ${_js}/jquery-ui/themes/base/jquery-ui.min.css)
  set(MW_PAGE_JQUERYUI_IMAGES ${_js}/jquery-ui/themes/base/images)
  foreach(_f ${MW_PAGE_LEAFLET_JS} ${MW_PAGE_LEAFLET_CSS} ${MW_PAGE_JQUERY_JS} ${MW_PAGE_JQUERYUI_JS}
             ${MW_PAGE_JQUERYUI_CSS})
    if(NOT EXISTS ${_f})
      message(FATAL_ERROR "MW_PAGE_LIBS=debian: ${_f} is missing (libjs-leaflet, libjs-jquery, libjs-jquery-ui)")
    endif()
  endforeach()
else()
  set(MW_NPM_DIR ${MW_PAGE_DIR}/node_modules)
  if(NOT EXISTS ${MW_NPM_DIR}/leaflet/dist/leaflet.js)
    set(_npm_build ${CMAKE_CURRENT_BINARY_DIR}/npm)
    if(NOT EXISTS ${_npm_build}/node_modules/leaflet/dist/leaflet.js
       OR ${MW_PAGE_DIR}/package-lock.json IS_NEWER_THAN ${_npm_build}/package-lock.json)
      file(MAKE_DIRECTORY ${_npm_build})
      file(COPY ${MW_PAGE_DIR}/package.json ${MW_PAGE_DIR}/package-lock.json DESTINATION ${_npm_build})
      find_program(MW_NPM npm REQUIRED)
      message(STATUS "Map page: npm ci in ${_npm_build}")
      execute_process(COMMAND ${MW_NPM} ci --no-audit --no-fund --silent
                      WORKING_DIRECTORY ${_npm_build} RESULT_VARIABLE _npm_rc)
      if(NOT _npm_rc EQUAL 0)
        message(FATAL_ERROR "Map page: npm ci failed (${_npm_rc}); run `make page`")
      endif()
    endif()
    set(MW_NPM_DIR ${_npm_build}/node_modules)
  endif()
  set(MW_PAGE_LEAFLET_JS ${MW_NPM_DIR}/leaflet/dist/leaflet.js)
  set(MW_PAGE_LEAFLET_CSS ${MW_NPM_DIR}/leaflet/dist/leaflet.css)
  set(MW_PAGE_LEAFLET_IMAGES ${MW_NPM_DIR}/leaflet/dist/images)
  set(MW_PAGE_JQUERY_JS ${MW_NPM_DIR}/jquery/dist/jquery.min.js)
  set(MW_PAGE_JQUERYUI_JS ${MW_NPM_DIR}/jquery-ui/dist/jquery-ui.min.js)
  set(MW_PAGE_JQUERYUI_CSS ${MW_NPM_DIR}/jquery-ui/dist/themes/base/jquery-ui.min.css)
  set(MW_PAGE_JQUERYUI_IMAGES ${MW_NPM_DIR}/jquery-ui/dist/themes/base/images)
endif()

# Pictures drawn by our own generator.
add_executable(mw_make_icons ${MW_PAGE_DIR}/make_icons.cpp)
target_link_libraries(mw_make_icons PRIVATE mw_text_qt Qt6::Gui)
set(_icons_dir ${CMAKE_CURRENT_BINARY_DIR}/page_icons)
set(_icons aggregation.png ordinary.png aggregation_hazard.png ordinary_hazard.png grid.png)
list(TRANSFORM _icons PREPEND ${_icons_dir}/ OUTPUT_VARIABLE _icon_files)
add_custom_command(OUTPUT ${_icon_files}
  COMMAND mw_make_icons ${_icons_dir}
  DEPENDS mw_make_icons
  COMMENT "Drawing the map page's marker badges and grid tile")

# alias -> file
set(_page_files
  map_en.html ${MW_PAGE_DIR}/map_en.html
  map_de.html ${MW_PAGE_DIR}/map_de.html
  map.css ${MW_PAGE_DIR}/map.css
  map.js ${MW_PAGE_DIR}/map.js
  mapservice.js ${MW_PAGE_DIR}/mapservice.js
  contextmenu.js ${MW_PAGE_DIR}/contextmenu.js
  lib/leaflet.js ${MW_PAGE_LEAFLET_JS}
  lib/leaflet.css ${MW_PAGE_LEAFLET_CSS}
  lib/jquery.min.js ${MW_PAGE_JQUERY_JS}
  lib/jquery-ui.min.js ${MW_PAGE_JQUERYUI_JS}
  lib/jquery-ui.min.css ${MW_PAGE_JQUERYUI_CSS}
  icons/aggregation.png ${_icons_dir}/aggregation.png
  icons/ordinary.png ${_icons_dir}/ordinary.png
  icons/aggregation_hazard.png ${_icons_dir}/aggregation_hazard.png
  icons/ordinary_hazard.png ${_icons_dir}/ordinary_hazard.png
  offline/grid.png ${_icons_dir}/grid.png)
file(GLOB _leaflet_images ${MW_PAGE_LEAFLET_IMAGES}/*.png)
file(GLOB _jqui_images ${MW_PAGE_JQUERYUI_IMAGES}/*.png)
foreach(_f IN LISTS _leaflet_images _jqui_images)
  get_filename_component(_n ${_f} NAME)
  list(APPEND _page_files lib/images/${_n} ${_f})
endforeach()

set(_rc_files)
while(_page_files)
  list(POP_FRONT _page_files _alias _file)
  set_source_files_properties(${_file} PROPERTIES QT_RESOURCE_ALIAS ${_alias})
  list(APPEND _rc_files ${_file})
endwhile()
set_source_files_properties(${_icon_files} PROPERTIES GENERATED TRUE)
qt_add_resources(mw_map_ui mw_map_page PREFIX /map FILES ${_rc_files})
