# Fails when the room model, the room client or the in-process rooms reach for sockets, threads, files or
# the game's folders: they must run anywhere, the browser included, on any transport.
# Run as: cmake -DSOURCE_DIR=<repository root> -P check_transport_free.cmake
cmake_minimum_required(VERSION 3.25)
set(files "")
foreach(dir protocol roomserver net/client net/loopback)
  file(GLOB_RECURSE found "${SOURCE_DIR}/${dir}/*.h" "${SOURCE_DIR}/${dir}/*.cpp")
  list(APPEND files ${found})
endforeach()
file(GLOB found "${SOURCE_DIR}/net/*.h" "${SOURCE_DIR}/net/*.cpp")
list(APPEND files ${found})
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
# The room model itself may use only the standard library, the JSON library, its own folder, the protocol and base/.
file(GLOB_RECURSE model "${SOURCE_DIR}/roomserver/*.h" "${SOURCE_DIR}/roomserver/*.cpp")
foreach(f IN LISTS model)
  file(STRINGS "${f}" lines REGEX "#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"(roomserver|protocol|base)/")
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
      list(APPEND failures "${rel}: ${line}")
    endif()
  endforeach()
endforeach()
# The game reaches the network only through net/room_service.h, never the client or a transport itself.
foreach(dir board match ai input render online countries localization menus sound stats social consent ads)
  file(GLOB_RECURSE found "${SOURCE_DIR}/${dir}/*.h" "${SOURCE_DIR}/${dir}/*.cpp")
  foreach(f IN LISTS found)
    file(STRINGS "${f}" lines REGEX "include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*(\"net/[a-z_]+/|<boost/)")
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
