# Cross build of the Windows programs with Debian's mingw-w64 (package g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Test programs run under wine64, which CTest puts in front of each of them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELKAR_MINGW_PREFIX x86_64-w64-mingw32)

# The posix thread model: GoogleTest and std::thread need it; the win32 model has no std::mutex.
find_program(CMAKE_C_COMPILER NAMES ${VELKAR_MINGW_PREFIX}-gcc-posix ${VELKAR_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${VELKAR_MINGW_PREFIX}-g++-posix ${VELKAR_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VELKAR_MINGW_PREFIX}-windres REQUIRED)
set(CMAKE_FIND_ROOT_PATH /usr/${VELKAR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked statically, so that the programs run on a bare Windows (and under wine)
# without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(VELKAR_WINE NAMES wine64 wine)
if(VELKAR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELKAR_WINE})
endif()
