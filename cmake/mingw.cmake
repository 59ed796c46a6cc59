# Cross-builds static Windows executables with Debian's mingw-w64 for the
# processor that the including toolchain file names (VASKEL_MINGW_PROCESSOR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VASKEL_MINGW_PROCESSOR})
set(triple ${VASKEL_MINGW_PROCESSOR}-w64-mingw32)
# The posix flavour, for std::thread in the tests.
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Everything linked in, so the .exe needs no DLLs beside the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
