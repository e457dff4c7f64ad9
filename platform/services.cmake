# Stored settings, resources, audio and device services of the platform core (no file access here).
target_sources(ps_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulated_audio_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device.cpp)
