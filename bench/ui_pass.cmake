# A view pass over a large transcript-like tree: rebuild and reconcile after a one-character
# change, against building the same widgets from nothing; then the real Chat page after one
# keystroke in the composer.
if(TARGET kivo_ui_qt AND TARGET kivo_desktop_views)
  kivo_bench(ui_pass
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_pass.cpp ${CMAKE_CURRENT_LIST_DIR}/ui_pass_chat.cpp
    DEPS kivo_ui_qt kivo_desktop_views)
endif()
