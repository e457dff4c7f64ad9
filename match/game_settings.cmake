# The game settings: mode, difficulty, the back key and the links to the countries and the statistics.
if(NOT TARGET ps_game_settings)
  ps_add_library(ps_game_settings
    SOURCES
      ${PROJECT_SOURCE_DIR}/match/game_manager.h
      ${PROJECT_SOURCE_DIR}/match/game_manager.cpp
    DEPS
      ps_countries
      ps_stats
      ps_platform)
endif()
