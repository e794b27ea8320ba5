# Debian's header-only libraries serve the cross build as they are, but /usr/include itself
# must stay off the include path (it holds the Linux C library's headers). Their folders (and
# xxHash's single header) are linked into one staging folder that target kivo_windows_headers
# puts on the path. stb has no find module (sources include <stb/...> directly), so it is
# staged here with the others.
if(NOT TARGET kivo_windows_headers)
  set(kivo_stage ${CMAKE_BINARY_DIR}/kivo-windows-include)
  foreach(dir IN ITEMS fmt nlohmann boost stb xxhash.h)
    if(NOT EXISTS /usr/include/${dir})
      message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/test-windows.sh installs it")
    endif()
    if(NOT EXISTS ${kivo_stage}/${dir})
      file(MAKE_DIRECTORY ${kivo_stage})
      file(CREATE_LINK /usr/include/${dir} ${kivo_stage}/${dir} SYMBOLIC)
    endif()
  endforeach()
  add_library(kivo_windows_headers INTERFACE IMPORTED GLOBAL)
  # A system folder: the libraries' own warnings are not ours.
  set_target_properties(kivo_windows_headers PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${kivo_stage}
                                                        INTERFACE_INCLUDE_DIRECTORIES ${kivo_stage})
endif()
