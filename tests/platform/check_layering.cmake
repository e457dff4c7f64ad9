# Fails when the game logic or the platform core includes a window, socket or file header, or opens files.
# Run as: cmake -DSOURCE_DIR=<repository root> -P check_layering.cmake
cmake_minimum_required(VERSION 3.25)
set(logic_dirs board match ai input render countries localization menus sound stats social consent ads)
set(files "")
foreach(dir IN LISTS logic_dirs)
  file(GLOB_RECURSE found "${SOURCE_DIR}/${dir}/*.h" "${SOURCE_DIR}/${dir}/*.cpp")
  list(APPEND files ${found})
endforeach()
# The platform core is the top of platform/ only; its backends and the file target live in subfolders.
file(GLOB core "${SOURCE_DIR}/platform/*.h" "${SOURCE_DIR}/platform/*.cpp")
list(APPEND files ${core})

set(banned
  "#[ \t]*include[ \t]*[<\"]SDL"
  "#[ \t]*include[ \t]*<sys/socket\\.h>"
  "#[ \t]*include[ \t]*<netinet/"
  "#[ \t]*include[ \t]*<arpa/"
  "#[ \t]*include[ \t]*<fstream>"
  "#[ \t]*include[ \t]*<filesystem>"
  "fopen[ \t]*\\(")
set(failures "")
foreach(f IN LISTS files)
  # Only candidate lines are read, so semicolons elsewhere cannot split them.
  file(STRINGS "${f}" lines REGEX "include|fopen")
  foreach(line IN LISTS lines)
    foreach(pattern IN LISTS banned)
      if(line MATCHES "${pattern}")
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
        list(APPEND failures "${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
list(LENGTH files count)
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Window, socket or file access outside the backends:\n${text}")
endif()
message(STATUS "Checked ${count} files: no window, socket or file access")
