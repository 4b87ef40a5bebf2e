# The layer check passes on the real sources and reports each planted
# violation of the fixture tree, one line per include.
#   cmake -DCHECKER=... -DREAL_SOURCES=... -DFIXTURE_SOURCES=... -P check_layers_test.cmake

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${REAL_SOURCES} -P ${CHECKER}
  RESULT_VARIABLE real_rc ERROR_VARIABLE real_err)
if(NOT real_rc EQUAL 0)
  message(FATAL_ERROR "the program's sources fail the layer check:\n${real_err}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURE_SOURCES} -P ${CHECKER}
  RESULT_VARIABLE bad_rc ERROR_VARIABLE bad_err)
if(bad_rc EQUAL 0)
  message(FATAL_ERROR "the fixture's violations passed the layer check")
endif()

set(expected
  "core/upward.cpp: the core layer includes \"ui/app_context.h\" of the ui layer"
  "ui/upward.cpp: the ui layer includes \"app/startup.h\" of the app layer"
  "utils/gui.cpp: the core layer includes <QtWidgets/QWidget> of QtWidgets"
  "platform/probe.h: the platform interface includes the Qt header <QString>"
  "ui/pages/chart_user.cpp: includes \"ui/charts/kept_chart_view.h\" of the chart module"
  "ui/pages/chart_user.cpp: includes <QChartView> of Qt Charts outside the chart module"
  "ui/pages/chart_user.cpp: includes <QtCharts/QPieSeries> of Qt Charts outside the chart module")
foreach(line IN LISTS expected)
  string(FIND "${bad_err}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "missing from the report: ${line}\nreport:\n${bad_err}")
  endif()
endforeach()
# Includes a layer may make are not reported.
foreach(allowed "platform/probe.h\" of" "api/fine.cpp" "<QString> of" "<QWidget>" "ui/charts/fine_chart.cpp"
                "\"ui/chart_parts.h\" of")
  string(FIND "${bad_err}" "${allowed}" at)
  if(at GREATER_EQUAL 0)
    message(FATAL_ERROR "reported an allowed include (${allowed}):\n${bad_err}")
  endif()
endforeach()
message(STATUS "layer check: sources clean, planted violations reported")
