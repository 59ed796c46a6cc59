# Cross-builds static Windows executables with Debian's mingw-w64 (i686).
set(VASKEL_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
