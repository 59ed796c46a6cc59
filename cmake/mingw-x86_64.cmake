# Cross-builds static Windows executables with Debian's mingw-w64 (x86_64).
set(VASKEL_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
