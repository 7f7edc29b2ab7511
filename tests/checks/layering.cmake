# Fails when a file reaches above its layer:
#  - the core (src/util outside util/state_page, src/json, src/network, src/entity,
#    src/model) includes nothing of widgets/, forms/, pages/, print/ or app/, nor any
#    QtWidgets header;
#  - the widget layer (src/widgets, src/util/state_page) includes nothing of forms/,
#    pages/ or print/.
# Run as: cmake -DROOT=<checkout> -DQT_WIDGETS_DIR=<QtWidgets include dir> -P layering.cmake

cmake_policy(VERSION 3.25)

file(GLOB widget_headers RELATIVE ${QT_WIDGETS_DIR} ${QT_WIDGETS_DIR}/*)
if(NOT widget_headers)
  message(FATAL_ERROR "no QtWidgets headers under '${QT_WIDGETS_DIR}'")
endif()

set(faults "")
function(check_files files forbidden_regex what)
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" inc "${line}")
      set(bad FALSE)
      if(inc MATCHES "${forbidden_regex}")
        set(bad TRUE)
      elseif(what STREQUAL "core")
        get_filename_component(base ${inc} NAME)
        if(inc MATCHES "^QtWidgets/" OR (NOT inc MATCHES "/" AND base IN_LIST widget_headers))
          set(bad TRUE)
        endif()
      endif()
      if(bad)
        file(RELATIVE_PATH rel ${ROOT} ${f})
        set(faults "${faults}\n  ${rel}: #include ${inc} (the ${what} layer may not include it)")
      endif()
    endforeach()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

set(core)
foreach(dir util json network entity model)
  file(GLOB_RECURSE found ${ROOT}/src/${dir}/*.h ${ROOT}/src/${dir}/*.cpp)
  list(APPEND core ${found})
endforeach()
list(FILTER core EXCLUDE REGEX "^${ROOT}/src/util/state_page/")
check_files("${core}" "^(widgets|forms|pages|print|app)/" core)

file(GLOB_RECURSE widget_layer ${ROOT}/src/widgets/*.h ${ROOT}/src/widgets/*.cpp
                                ${ROOT}/src/util/state_page/*.h ${ROOT}/src/util/state_page/*.cpp)
check_files("${widget_layer}" "^(forms|pages|print)/" widget)

list(LENGTH core n_core)
list(LENGTH widget_layer n_widget)
if(faults)
  message(FATAL_ERROR "Layering broken:${faults}")
endif()
message(STATUS "layering: ${n_core} core and ${n_widget} widget-layer files keep to their layers")
