# fmt for the cross build: Debian's headers in header-only mode.
include(${CMAKE_CURRENT_LIST_DIR}/kivo_headers.cmake)

if(NOT TARGET fmt::fmt)
  add_library(fmt::fmt INTERFACE IMPORTED GLOBAL)
  set_target_properties(fmt::fmt PROPERTIES INTERFACE_LINK_LIBRARIES kivo_windows_headers
                                            INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
endif()
set(fmt_FOUND TRUE)
