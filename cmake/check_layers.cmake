# Fails when a source includes a header of a higher layer, or a Qt module its
# layer may not use.
#
#   cmake -DSOURCE_DIR=<src> [-DSTAMP=<file>] -P cmake/check_layers.cmake
#
# Layers, lowest first (a source may include its own layer and those below):
#   0 platform/         no Qt in the interface; the X11 backend may use Qt Core and D-Bus
#   1 utils/, core/     Qt Core only
#   2 api/              Qt Core only
#   3 ui/               any Qt module
#   4 app/, main.cpp    anything
# Within the ui layer, Qt Charts belongs to the chart module (ui/charts/), a
# library of its own that the program loads when a chart is first wanted:
# no other source includes a Qt Charts header or a header of ui/charts/
# (they reach it through ui/chart_parts.h and ui/chart_module.h).
# Includes are taken as written ("core/tracker.h"); a bare "name.h" is a
# header of the including file's own folder.

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR is not set")
endif()

function(layer_of path out)
  if(path MATCHES "^platform/")
    set(${out} 0 PARENT_SCOPE)
  elseif(path MATCHES "^api/")
    set(${out} 2 PARENT_SCOPE)
  elseif(path MATCHES "^(utils|core)/")
    set(${out} 1 PARENT_SCOPE)
  elseif(path MATCHES "^ui/")
    set(${out} 3 PARENT_SCOPE)
  elseif(path MATCHES "^app/" OR path STREQUAL "main.cpp")
    set(${out} 4 PARENT_SCOPE)
  else()
    set(${out} -1 PARENT_SCOPE)
  endif()
endfunction()

set(layer_names platform core api ui app)
set(problems "")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(source IN LISTS sources)
  layer_of("${source}" own)
  if(own LESS 0)
    continue()
  endif()
  list(GET layer_names ${own} own_name)
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" header "${line}")
    # Our own headers.
    if(line MATCHES "\"")
      if(header MATCHES "^ui/charts/" AND NOT source MATCHES "^ui/charts/")
        list(APPEND problems "${source}: includes \"${header}\" of the chart module (use ui/chart_parts.h)")
      endif()
      layer_of("${header}" theirs)
      if(theirs GREATER own)
        list(GET layer_names ${theirs} their_name)
        list(APPEND problems "${source}: the ${own_name} layer includes \"${header}\" of the ${their_name} layer")
      endif()
      continue()
    endif()
    # Qt headers: <QString>, <QtWidgets/QWidget>, <QtDBus>.
    if(NOT header MATCHES "^Q")
      continue()
    endif()
    set(module "")
    if(header MATCHES "^(Qt[A-Za-z]+)(/|$)")
      set(module "${CMAKE_MATCH_1}")
    endif()
    if(NOT source MATCHES "^ui/charts/"
       AND (module STREQUAL "QtCharts"
            OR header MATCHES "^Q(Chart|ChartView|Legend|PieSeries|PieSlice|BarSet|[A-Za-z]*BarSeries|[A-Za-z]*Axis|[A-Za-z]*Series)$"))
      list(APPEND problems "${source}: includes <${header}> of Qt Charts outside the chart module")
    endif()
    if(own EQUAL 0)
      if(NOT source MATCHES "^platform/x11/")
        list(APPEND problems "${source}: the platform interface includes the Qt header <${header}>")
      elseif(module MATCHES "^Qt(Gui|Widgets|Charts|PrintSupport|Concurrent|Network)$")
        list(APPEND problems "${source}: the X11 backend includes <${header}> of ${module}")
      endif()
    elseif(own LESS 3 AND module MATCHES "^Qt(Gui|Widgets|Charts|PrintSupport)$")
      list(APPEND problems "${source}: the ${own_name} layer includes <${header}> of ${module}")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Layer check failed:\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
