# Tests of stored settings, resources, audio and device services.
# Sources are named from this file's folder so the file can be included from anywhere.
ps_add_test(platform_settings_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
  DEPS ps_platform_headless ps_platform_files)
ps_add_test(platform_resources_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resources_test.cpp
  DEPS ps_platform_headless ps_platform_files)
ps_add_test(platform_audio_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_test.cpp
  DEPS ps_platform_headless)
ps_add_test(platform_device_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_test.cpp
  DEPS ps_platform_headless ps_platform_files)
