# The Windows build (cmake/mingw-w64-x86_64.cmake): the same layers, with the platform layer's
# POSIX stand-ins swapped for those in platform/win32/, GoogleTest built from Debian's
# sources with the cross compiler, and every test program run whole under wine.

# POSIX-only files of the platform layer and the Windows files that take their place.
set(VELKAR_POSIX_ONLY_SOURCES process.cpp prefault.cpp file_replace.cpp replace_file.cpp file_lock.cpp exe_name.cpp paths.cpp program_arguments.cpp
    shell_start.cpp terminal_width.cpp program_view.cpp)
function(velkar_windows_sources layer out)
  set(sources ${${out}})
  if(layer STREQUAL "platform")
    foreach(name ${VELKAR_POSIX_ONLY_SOURCES})
      list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/platform/${name})
    endforeach()
    file(GLOB windows_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/win32/*.cpp)
    list(FILTER windows_sources EXCLUDE REGEX "_test\\.cpp$|/test_programs/")
    list(APPEND sources ${windows_sources})
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Tests that start POSIX programs (shell scripts as assemblers), use fork, ptys or file size
# limits test the POSIX stand-ins; their Windows counterparts are in platform/win32/.
set(VELKAR_POSIX_ONLY_TESTS platform/process_test.cpp platform/replace_file_test.cpp platform/file_lock_test.cpp
    platform/start_version_test.cpp platform/named_output_test.cpp
    platform/terminal_view_test.cpp shell/reassemble_test.cpp shell/window_run_test.cpp
    listing/text_file_test.cpp listing/listing_tidy_test.cpp tools/mpasmwin/include_files_test.cpp)
function(velkar_windows_test_sources out)
  set(sources ${${out}})
  foreach(name ${VELKAR_POSIX_ONLY_TESTS})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${name})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(velkar_windows_program target)
  # A window program: no console of its own.
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()

function(velkar_windows_gtest)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # GoogleTest's own sources do not build with -Werror under mingw; they are not ours to mend.
  get_directory_property(options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()

# CTest runs the whole program under wine (CMAKE_CROSSCOMPILING_EMULATOR): asking each program
# for its list of tests would start wine once more per program for nothing.
function(velkar_windows_add_test name)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

set(VELKAR_WINDOWS_LIBRARIES user32 gdi32 shell32)

# windows.h without its min and max macros, which would break std::min and std::max. Our own
# headers come before it in every file: it defines names such as ANSI_CHARSET as macros.
add_compile_definitions(NOMINMAX)
