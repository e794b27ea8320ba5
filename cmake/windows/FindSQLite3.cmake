# SQLite for the cross build: the amalgamation generated from Debian's sqlite3 source package
# (scripts/test-windows.sh puts sqlite3.c and sqlite3.h in KIVO_SQLITE_AMALGAMATION_DIR).
set(KIVO_SQLITE_AMALGAMATION_DIR "" CACHE PATH "Folder holding sqlite3.c and sqlite3.h")
if(NOT EXISTS "${KIVO_SQLITE_AMALGAMATION_DIR}/sqlite3.c")
  message(FATAL_ERROR "No sqlite3.c in KIVO_SQLITE_AMALGAMATION_DIR='${KIVO_SQLITE_AMALGAMATION_DIR}'")
endif()
if(NOT TARGET SQLite::SQLite3)
  add_library(kivo_windows_sqlite3 STATIC ${KIVO_SQLITE_AMALGAMATION_DIR}/sqlite3.c)
  target_include_directories(kivo_windows_sqlite3 SYSTEM PUBLIC ${KIVO_SQLITE_AMALGAMATION_DIR})
  # The options Debian's libsqlite3 is built with, so both builds behave alike.
  target_compile_definitions(kivo_windows_sqlite3 PRIVATE
    SQLITE_THREADSAFE=1 SQLITE_SECURE_DELETE SQLITE_ENABLE_COLUMN_METADATA
    SQLITE_ENABLE_FTS3 SQLITE_ENABLE_FTS3_PARENTHESIS SQLITE_ENABLE_RTREE=1 SQLITE_SOUNDEX=1
    SQLITE_OMIT_LOOKASIDE=1 SQLITE_ENABLE_DBSTAT_VTAB SQLITE_ALLOW_ROWID_IN_VIEW
    SQLITE_ENABLE_UPDATE_DELETE_LIMIT=1 SQLITE_LIKE_DOESNT_MATCH_BLOBS SQLITE_USE_URI=1
    SQLITE_MAX_SCHEMA_RETRY=25 SQLITE_ENABLE_STMTVTAB SQLITE_MAX_VARIABLE_NUMBER=250000)
  target_compile_options(kivo_windows_sqlite3 PRIVATE -fno-strict-aliasing)
  add_library(SQLite::SQLite3 ALIAS kivo_windows_sqlite3)
endif()
file(STRINGS ${KIVO_SQLITE_AMALGAMATION_DIR}/sqlite3.h kivo_sqlite_version REGEX "#define SQLITE_VERSION ")
string(REGEX REPLACE ".*\"([0-9.]+)\".*" "\\1" SQLite3_VERSION "${kivo_sqlite_version}")
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(SQLite3 REQUIRED_VARS SQLite3_VERSION VERSION_VAR SQLite3_VERSION)
