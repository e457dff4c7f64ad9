# Fails when the layer table has a loop, when a source includes a folder its layer may not reach, when the game
# logic or the platform core includes a window, socket or file header or opens files, or when base/ includes more
# than the standard library.
# The table below is the one place the layers live.
# Run as: cmake -DSOURCE_DIR=<repository root> -P check_layering.cmake
cmake_minimum_required(VERSION 3.25)

# Each row: a folder, then the folders its sources may include besides its own. A folder is the first part of
# a path, or the first two below backends/, net/, apps/ and tests/. "*" allows every folder.
set(layers
  "base"
  "platform base"
  "services platform net base"
  "backends/headless platform services base"
  "backends/files platform services base"
  "backends/sdl platform services backends/files base"
  "backends/web platform services backends/files net net/client base"
  "common"
  "board platform base"
  "protocol base"
  "roomserver protocol base"
  "net base"
  "net/client net protocol base"
  "net/process base"
  "net/ws base"
  "net/native net net/client net/ws base"
  "net/loopback net net/client roomserver protocol base"
  "judge common board match roomserver protocol platform services base"
  "countries common platform services base"
  "localization common platform services base"
  "sound common platform services base"
  "stats common platform services base"
  "match common board countries localization sound stats platform services base"
  "input common board match platform services base"
  "render common board countries match platform services base"
  "ai common board match platform services base"
  "menus common board countries localization sound match platform services base"
  "online common board countries localization sound stats match platform services net base"
  "social common localization platform services base"
  "consent common localization platform services base"
  "ads common platform services base"
  "screens common board countries localization sound stats match input render ai online menus social consent ads platform services net base"
  "apps/engine common board match ai platform services backends/files base"
  "apps/catalogue common countries localization platform services backends/files backends/sdl base"
  "apps/game common board countries localization sound stats match screens platform services backends/sdl backends/files net net/native base"
  "apps/bot common board countries localization sound stats match ai online screens platform services backends/headless backends/files net net/native net/process base"
  "apps/server common protocol roomserver judge platform services net net/native net/ws net/process base"
  "apps/room_tools platform services net net/client protocol roomserver net/ws net/process base"
  "apps/web common board countries match screens platform services backends/web backends/files net base"
  "apps/sdl_demo platform services backends/sdl base"
  "bench common board match ai screens platform services backends/files backends/sdl tests/oracle base"
  "tests/* *")

# The game logic, the platform core and base/ stay free of window, socket and file access.
set(logic_dirs base platform services common board match ai input render online countries localization menus sound stats social
  consent ads protocol roomserver net judge screens)
set(banned
  "#[ \t]*include[ \t]*[<\"]SDL"
  "#[ \t]*include[ \t]*<sys/socket\\.h>"
  "#[ \t]*include[ \t]*<netinet/"
  "#[ \t]*include[ \t]*<arpa/"
  "#[ \t]*include[ \t]*<fstream>"
  "#[ \t]*include[ \t]*<filesystem>"
  "fopen[ \t]*\\(")

# The folder of a repository path.
function(folder_of path out)
  string(REGEX MATCH "^[^/]+" first "${path}")
  if(first MATCHES "^(backends|net|apps|tests)$" AND path MATCHES "^[^/]+/[^/]+/")
    string(REGEX MATCH "^[^/]+/[^/]+" first "${path}")
  endif()
  set(${out} "${first}" PARENT_SCOPE)
endfunction()

# The allowed folders of `folder` ("*" for all); NOTFOUND when the table has no row for it.
function(allowed_of folder out)
  set(result NOTFOUND)
  foreach(row IN LISTS layers)
    string(REPLACE " " ";" cells "${row}")
    list(POP_FRONT cells name)
    if(name STREQUAL folder OR (name MATCHES "/\\*$" AND folder MATCHES "^${name}"))
      set(result "${cells}")
      if(result STREQUAL "")
        set(result "-")
      endif()
      break()
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(known "")
foreach(row IN LISTS layers)
  string(REGEX MATCH "^[^ ]+" name "${row}")
  list(APPEND known "${name}")
endforeach()

# No loop in the table, between folders nor between top-level folders: a row never reaches itself through the
# rows it may include.

# The nodes of `nodes` left when those with no edge ("from>to") to another one left are taken away, again and
# again; `reverse` follows the edges backwards.
function(peel nodes edges reverse out)
  set(progress TRUE)
  while(progress AND nodes)
    set(progress FALSE)
    foreach(node IN LISTS nodes)
      set(free TRUE)
      foreach(edge IN LISTS edges)
        string(REGEX MATCH "^([^>]+)>(.+)$" pair "${edge}")
        set(from "${CMAKE_MATCH_1}")
        set(to "${CMAKE_MATCH_2}")
        if(reverse)
          set(from "${CMAKE_MATCH_2}")
          set(to "${CMAKE_MATCH_1}")
        endif()
        if(from STREQUAL node AND to IN_LIST nodes)
          set(free FALSE)
          break()
        endif()
      endforeach()
      if(free)
        list(REMOVE_ITEM nodes "${node}")
        set(progress TRUE)
      endif()
    endforeach()
  endwhile()
  set(${out} "${nodes}" PARENT_SCOPE)
endfunction()

# The nodes on a loop of `edges`: what is left after peeling from both ends.
function(loops_of edges out)
  set(nodes "")
  foreach(edge IN LISTS edges)
    string(REGEX MATCH "^([^>]+)>(.+)$" pair "${edge}")
    list(APPEND nodes "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
  endforeach()
  list(REMOVE_DUPLICATES nodes)
  peel("${nodes}" "${edges}" FALSE nodes)
  peel("${nodes}" "${edges}" TRUE nodes)
  set(${out} "${nodes}" PARENT_SCOPE)
endfunction()

set(folder_edges "")
set(top_edges "")
foreach(row IN LISTS layers)
  string(REPLACE " " ";" cells "${row}")
  list(POP_FRONT cells name)
  if("*" IN_LIST cells)
    continue()
  endif()
  string(REGEX MATCH "^[^/]+" name_top "${name}")
  foreach(to IN LISTS cells)
    list(APPEND folder_edges "${name}>${to}")
    string(REGEX MATCH "^[^/]+" to_top "${to}")
    if(NOT to_top STREQUAL name_top)
      list(APPEND top_edges "${name_top}>${to_top}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES top_edges)
loops_of("${folder_edges}" folder_loops)
loops_of("${top_edges}" top_loops)
if(folder_loops OR top_loops)
  list(JOIN folder_loops " " folder_text)
  list(JOIN top_loops " " top_text)
  message(FATAL_ERROR "The layer table has a loop among the folders (${folder_text}) or the top-level folders "
    "(${top_text}); nothing may include a folder above it. The table is in cmake/check_layering.cmake.")
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(FILTER sources EXCLUDE REGEX "^(build|\\.git)/")
set(failures "")
set(checked 0)
foreach(rel IN LISTS sources)
  folder_of("${rel}" folder)
  allowed_of("${folder}" allowed)
  if(NOT allowed)
    list(APPEND failures "${rel}: the folder ${folder} has no row in the layer table")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  # Only candidate lines are read, so semicolons elsewhere cannot split them.
  file(STRINGS "${SOURCE_DIR}/${rel}" lines REGEX "include|fopen")
  set(is_logic FALSE)
  if(folder IN_LIST logic_dirs)
    set(is_logic TRUE)
  endif()
  foreach(line IN LISTS lines)
    if(is_logic)
      foreach(pattern IN LISTS banned)
        if(line MATCHES "${pattern}")
          list(APPEND failures "${rel}: window, socket or file access: ${line}")
        endif()
      endforeach()
    endif()
    # The bottom layer stands on the standard library alone.
    if(folder STREQUAL "base" AND line MATCHES "^[ \t]*#[ \t]*include[ \t]*<"
        AND NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(experimental/)?[a-z_]+>")
      list(APPEND failures "${rel}: base/ uses the standard library only: ${line}")
    endif()
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+/[^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      folder_of("${target}" to)
      string(REGEX MATCH "^[^/]+" to_top "${to}")
      # Only the repository's own folders are layers; other quoted paths are left alone.
      if(NOT EXISTS "${SOURCE_DIR}/${target}")
        continue()
      endif()
      if(NOT to STREQUAL folder AND NOT allowed STREQUAL "*" AND NOT to IN_LIST allowed)
        list(APPEND failures "${rel}: ${folder} may not include ${to} (${target})")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Layering broken:\n  ${text}\nThe layer table is in cmake/check_layering.cmake.")
endif()
message(STATUS "Checked ${checked} files against the layer table")
