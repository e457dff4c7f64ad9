# In-memory settings and resources and the recording audio device of the headless backend.
target_sources(ps_platform_headless PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/settings_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_archive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_recorder.cpp)
