# xxHash for the cross build: Debian's portable header in inline mode (XXH_INLINE_ALL).
include(${CMAKE_CURRENT_LIST_DIR}/kivo_headers.cmake)

if(NOT TARGET xxhash::xxhash)
  add_library(xxhash::xxhash INTERFACE IMPORTED GLOBAL)
  set_target_properties(xxhash::xxhash PROPERTIES INTERFACE_LINK_LIBRARIES kivo_windows_headers)
endif()
set(xxhash_FOUND TRUE)
