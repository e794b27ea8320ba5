# A view pass over a large transcript-like tree: rebuild and reconcile after a one-character
# change, against building the same widgets from nothing.
if(TARGET kivo_ui_qt)
  kivo_bench(ui_pass SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_pass.cpp DEPS kivo_ui_qt)
endif()
