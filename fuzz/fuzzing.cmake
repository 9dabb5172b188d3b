# Included by the top CMakeLists before the layers: with VELKAR_FUZZ on, every library is built
# for libFuzzer's coverage and checked by AddressSanitizer and UndefinedBehaviorSanitizer; the
# top CMakeLists then adds fuzz/ after the layers and tools. clang only: configure with
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELKAR_FUZZ=ON
option(VELKAR_FUZZ "Build the libFuzzer targets of fuzz/ (clang only)" OFF)
if(VELKAR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELKAR_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
