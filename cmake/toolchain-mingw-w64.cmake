# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (POSIX threads model).
# Libraries Debian ships only for Linux are replaced by the stand-ins in cmake/windows/;
# test programs run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KIVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KIVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KIVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KIVO_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KIVO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained programs: no MinGW runtime DLLs to ship next to them or to find under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian has no Qt for Windows: the Qt layer is left out without a search.
set(CMAKE_DISABLE_FIND_PACKAGE_Qt6 TRUE)

# The host's find modules and configs describe Linux libraries; these describe the stand-ins.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)

find_program(KIVO_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KIVO_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/windows/wine-run.sh ${KIVO_WINE64})
endif()
