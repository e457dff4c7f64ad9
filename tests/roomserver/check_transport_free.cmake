# Fails when the room model, the room client or the in-process rooms reach for sockets, threads, files or
# the game's folders: they must run anywhere, the browser included, on any transport.
# Run as: cmake -DSOURCE_DIR=<repository root> -P check_transport_free.cmake
cmake_minimum_required(VERSION 3.25)
set(files "")
foreach(dir roomserver platform/room_client platform/loopback)
  file(GLOB_RECURSE found "${SOURCE_DIR}/${dir}/*.h" "${SOURCE_DIR}/${dir}/*.cpp")
  list(APPEND files ${found})
endforeach()
set(banned
  "#[ \t]*include[ \t]*<sys/socket\\.h>"
  "#[ \t]*include[ \t]*<netinet/"
  "#[ \t]*include[ \t]*<arpa/"
  "#[ \t]*include[ \t]*<boost/"
  "#[ \t]*include[ \t]*<thread>"
  "#[ \t]*include[ \t]*<fstream>"
  "#[ \t]*include[ \t]*\"(board|match|ai|input|render|online|countries|localization|menus|sound|stats|social|consent|ads|apps)/")
set(failures "")
foreach(f IN LISTS files)
  file(STRINGS "${f}" lines REGEX "include")
  foreach(line IN LISTS lines)
    foreach(pattern IN LISTS banned)
      if(line MATCHES "${pattern}")
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
        list(APPEND failures "${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
# The room model itself may use only the standard library, the JSON library, its own folder and the UTF-8 header.
file(GLOB_RECURSE model "${SOURCE_DIR}/roomserver/*.h" "${SOURCE_DIR}/roomserver/*.cpp")
foreach(f IN LISTS model)
  file(STRINGS "${f}" lines REGEX "#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"(roomserver/|base/utf8\\.h)")
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
      list(APPEND failures "${rel}: ${line}")
    endif()
  endforeach()
endforeach()
# The game reaches the network only through platform/room_service.h, never the network backend itself.
foreach(dir board match ai input render online countries localization menus sound stats social consent ads)
  file(GLOB_RECURSE found "${SOURCE_DIR}/${dir}/*.h" "${SOURCE_DIR}/${dir}/*.cpp")
  foreach(f IN LISTS found)
    file(STRINGS "${f}" lines REGEX "include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*(\"platform/net/|<boost/)")
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
        list(APPEND failures "${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
list(LENGTH files count)
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Transport or game code in the room model or client:\n${text}")
endif()
message(STATUS "Checked ${count} files: the room model and client are transport-free")
