# Fails when a source folder includes a header of a higher layer.
cmake_minimum_required(VERSION 3.25)
#   cmake -DSOURCE_DIR=<dir holding the folders> -P check_layers.cmake
#
# Layers, lowest first; folders on one line share a layer and may include each other.
set(KIVO_LAYERS
  "text"
  "error"
  "platform"
  "json"
  "sql"
  "session"
  "session_sqlite session_index session_store_v2"
  "config workspace vault setup_registry"
  "session_access"
  "desktop/common"
  "desktop/model"
  "desktop/context"
  "desktop/posture desktop/lanes"
  "desktop/control_plane"
  "desktop/snapshot"
  "desktop/agent"
  "desktop/settings"
  "desktop/app"
  "desktop/views")
# The toolkit stands apart: it may include only these, and only the desktop folders
# may include it.
set(KIVO_UI_MAY_INCLUDE text error json ui)
set(KIVO_UI_QT_MAY_INCLUDE text error json ui ui/qt)

# Views and update handlers do no I/O: they may not include the platform layer, the settings
# writers, the auth store or the tasks that do it for them (matched against the path of the
# including file and of the included header).
set(KIVO_NO_IO_SOURCES
  "^desktop/views/"
  "^desktop/app/[a-z_]*_update\\.(hpp|cpp)$"
  "^desktop/app/update\\.cpp$"
  # The steps of the reload's handling and the transcript update reads.
  "^desktop/app/(snapshot_loaded_steps|transcript|followed_sessions|delivery_reading|selection|session_file_facts)\\.(hpp|cpp)$")
# The window's runner glue lives beside the views but is no view: it starts the load and
# performs the clipboard writes update asks for.
set(KIVO_NO_IO_EXEMPT "^desktop/views/window_app\\.(hpp|cpp)$")
set(KIVO_IO_HEADERS
  "^platform/"
  "^config/auth_(file|lock|storage)\\.hpp$"
  "^config/settings_patch\\.hpp$"
  "^desktop/settings/(agent_profiles|bridge_settings|channel_binding|defaults_save|json_object_strict|models_entry|patch_writer|security_settings|simple_editors|skill_settings|zero_config)\\.hpp$"
  "^desktop/app/(attachment_prompt|credential_tasks|opener|session_file_stamp)\\.hpp$")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(rank 0)
set(known_folders ui ui/qt)
foreach(layer IN LISTS KIVO_LAYERS)
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    string(REPLACE "/" "_" key "${folder}")
    set(rank_${key} ${rank})
    list(APPEND known_folders ${folder})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
# Longer names first, so desktop/common wins over a shorter prefix.
list(SORT known_folders COMPARE STRING ORDER DESCENDING)

# The folder a path (relative to SOURCE_DIR) belongs to, or "" when none is known.
function(folder_of path out)
  set(found "")
  foreach(folder IN LISTS known_folders)
    string(LENGTH "${folder}/" n)
    string(SUBSTRING "${path}" 0 ${n} head)
    if(head STREQUAL "${folder}/")
      set(found "${folder}")
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(violations "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.hpp ${SOURCE_DIR}/*.cpp)
foreach(source IN LISTS sources)
  folder_of("${source}" from)
  if(from STREQUAL "")
    get_filename_component(dir "${source}" DIRECTORY)
    if(NOT dir STREQUAL "")
      list(APPEND violations "${source}: the folder ${dir} has no layer (add it to cmake/check_layers.cmake)")
    endif()
    continue()
  endif()
  string(REPLACE "/" "_" from_key "${from}")
  set(no_io FALSE)
  foreach(pattern IN LISTS KIVO_NO_IO_SOURCES)
    if(source MATCHES "${pattern}")
      set(no_io TRUE)
    endif()
  endforeach()
  if(source MATCHES "${KIVO_NO_IO_EXEMPT}")
    set(no_io FALSE)
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
    if(no_io)
      foreach(pattern IN LISTS KIVO_IO_HEADERS)
        if(header MATCHES "${pattern}")
          list(APPEND violations "${source}: a view or update handler must not include ${header} (work with files, locks or processes belongs in a task)")
        endif()
      endforeach()
    endif()
    folder_of("${header}" to)
    if(to STREQUAL "" OR to STREQUAL from)
      continue()
    endif()
    string(REPLACE "/" "_" to_key "${to}")
    set(bad FALSE)
    if(from STREQUAL "ui")
      if(NOT to IN_LIST KIVO_UI_MAY_INCLUDE)
        set(bad TRUE)
      endif()
    elseif(from STREQUAL "ui/qt")
      if(NOT to IN_LIST KIVO_UI_QT_MAY_INCLUDE)
        set(bad TRUE)
      endif()
    elseif(to STREQUAL "ui" OR to STREQUAL "ui/qt")
      if(NOT from MATCHES "^desktop/")
        set(bad TRUE)
      endif()
    elseif(rank_${to_key} GREATER rank_${from_key})
      set(bad TRUE)
    endif()
    if(bad)
      list(APPEND violations "${source}: ${from} must not include ${header}")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Layering violations:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "Layering holds for ${count} files")
