// The string-table keys the screens ask for, grouped by screen; every language file defines each of them.
//
// Naming: keys are lower-case ASCII words joined by "_". A key used on one screen starts with that screen's
// word (menu_, mode_, difficulty_, help_, game_, review_, online_, stats_, cup_, country_); the end panel's keys
// have none ("wins", "play_again", "back_to_menu"). Country names are keys exactly as the catalogue spells
// them in English ("Costa Rica", "Czech Republic"), so they need no constants here.
#pragma once

#include <array>
#include <string_view>

namespace ps::keys {

// ---- main menu and its panels ----
inline constexpr std::string_view kMenuPlay = "menu_play";
inline constexpr std::string_view kMenuQuickGame = "menu_quick_game";
inline constexpr std::string_view kMenuTwoPlayers = "menu_two_players";
inline constexpr std::string_view kMenuChampionship = "menu_championship";
inline constexpr std::string_view kMenuOnline = "menu_online";
inline constexpr std::string_view kMenuRandomOpponent = "menu_random_opponent";
inline constexpr std::string_view kMenuPrivateRoom = "menu_private_room";
inline constexpr std::string_view kMenuSettings = "menu_settings";
inline constexpr std::string_view kMenuStatistics = "menu_statistics";
inline constexpr std::string_view kMenuHelp = "menu_help";
inline constexpr std::string_view kMenuLanguage = "menu_language";
inline constexpr std::string_view kMenuSound = "menu_sound";
inline constexpr std::string_view kMenuSoundOn = "menu_sound_on";
inline constexpr std::string_view kMenuSoundOff = "menu_sound_off";
inline constexpr std::string_view kMenuQuit = "menu_quit";
inline constexpr std::string_view kMenuBack = "menu_back";
inline constexpr std::string_view kMenuStart = "menu_start";
// The question before the back key or the Quit button quits the game, and the answers of every yes-or-no question.
inline constexpr std::string_view kMenuQuitQuestion = "menu_quit_question";
inline constexpr std::string_view kMenuStay = "menu_stay";
inline constexpr std::string_view kMenuYes = "menu_yes";
inline constexpr std::string_view kMenuNo = "menu_no";
// The one-time notice when the stored settings could not be read; the file's path follows on its own lines.
inline constexpr std::string_view kMenuSettingsCopyKept = "menu_settings_copy_kept";
inline constexpr std::string_view kMenuSettingsLeftAlone = "menu_settings_left_alone";
inline constexpr std::string_view kMenuNoticeClose = "menu_notice_close";

// ---- game modes ----
inline constexpr std::string_view kModeSinglePlayer = "mode_single_player";
inline constexpr std::string_view kModeHotseat = "mode_hotseat";
inline constexpr std::string_view kModeChampionship = "mode_championship";
inline constexpr std::string_view kModeOnline = "mode_online";

// ---- difficulty picker ----
inline constexpr std::string_view kDifficultyTitle = "difficulty_title";
inline constexpr std::string_view kDifficultyEasy = "difficulty_easy";
inline constexpr std::string_view kDifficultyMedium = "difficulty_medium";
inline constexpr std::string_view kDifficultyHard = "difficulty_hard";
inline constexpr std::string_view kDifficultyExpert = "difficulty_expert";

// ---- help slides ----
inline constexpr std::string_view kHelpTitle = "help_title";
inline constexpr std::string_view kHelpSlide1 = "help_slide_1";  // a step to one of eight neighbours draws a line
inline constexpr std::string_view kHelpSlide2 = "help_slide_2";  // no line twice; the border is drawn
inline constexpr std::string_view kHelpSlide3 = "help_slide_3";  // a touched point or the border: step again
inline constexpr std::string_view kHelpSlide4 = "help_slide_4";  // the opponent's goal wins
inline constexpr std::string_view kHelpSlide5 = "help_slide_5";  // a dead end loses
inline constexpr std::string_view kHelpSlide6 = "help_slide_6";  // an own goal loses
inline constexpr std::string_view kHelpNext = "help_next";
inline constexpr std::string_view kHelpGotIt = "help_got_it";

// ---- match screen and end panel ----
// The winner line reads: translated country name, a blank, this key's text, "!".
inline constexpr std::string_view kWins = "wins";
inline constexpr std::string_view kPlayAgain = "play_again";
inline constexpr std::string_view kBackToMenu = "back_to_menu";
inline constexpr std::string_view kGameUndo = "game_undo";
inline constexpr std::string_view kGameHint = "game_hint";
inline constexpr std::string_view kGameThinking = "game_thinking";
inline constexpr std::string_view kGameYourTurn = "game_your_turn";
inline constexpr std::string_view kGameOpponentTurn = "game_opponent_turn";
// The question before the back key leaves a live match, and its two buttons.
inline constexpr std::string_view kGameLeaveQuestion = "game_leave_question";
inline constexpr std::string_view kGameLeave = "game_leave";
inline constexpr std::string_view kGameStay = "game_stay";

// ---- review question ----
inline constexpr std::string_view kReviewQuestion = "review_question";
inline constexpr std::string_view kReviewRate = "review_rate";
inline constexpr std::string_view kReviewLater = "review_later";
inline constexpr std::string_view kReviewNever = "review_never";

// ---- online panels ----
inline constexpr std::string_view kOnlineNickname = "online_nickname";
inline constexpr std::string_view kOnlineRoomName = "online_room_name";
inline constexpr std::string_view kOnlineConnect = "online_connect";
inline constexpr std::string_view kOnlineConnecting = "online_connecting";
inline constexpr std::string_view kOnlineSearching = "online_searching";
inline constexpr std::string_view kOnlineWaiting = "online_waiting";
inline constexpr std::string_view kOnlineOpponentLeft = "online_opponent_left";
inline constexpr std::string_view kOnlineDisconnected = "online_disconnected";
inline constexpr std::string_view kOnlineTryAgain = "online_try_again";
inline constexpr std::string_view kOnlineCancel = "online_cancel";
inline constexpr std::string_view kOnlineReady = "online_ready";
inline constexpr std::string_view kOnlineEnterRoom = "online_enter_room";
inline constexpr std::string_view kOnlineNoInternet = "online_no_internet";
inline constexpr std::string_view kOnlineNoServer = "online_no_server";

// ---- statistics panel ----
inline constexpr std::string_view kStatsTitle = "stats_title";
inline constexpr std::string_view kStatsWins = "stats_wins";
inline constexpr std::string_view kStatsLosses = "stats_losses";
inline constexpr std::string_view kStatsComputer = "stats_computer";
inline constexpr std::string_view kStatsEasy = "stats_easy";
inline constexpr std::string_view kStatsMedium = "stats_medium";
inline constexpr std::string_view kStatsHard = "stats_hard";
inline constexpr std::string_view kStatsExpert = "stats_expert";
inline constexpr std::string_view kStatsOnline = "stats_online";
inline constexpr std::string_view kStatsChampionship = "stats_championship";
inline constexpr std::string_view kStatsTotal = "stats_total";
inline constexpr std::string_view kStatsAllMatches = "stats_all_matches";
// The panel's tabs (this device's record, and the online table under kStatsOnline) and the online table's texts.
inline constexpr std::string_view kStatsTabDevice = "stats_tab_device";
inline constexpr std::string_view kStatsRating = "stats_rating";
inline constexpr std::string_view kStatsRank = "stats_rank";
inline constexpr std::string_view kStatsUnranked = "stats_unranked";
inline constexpr std::string_view kStatsOnlineOffline = "stats_online_offline";
inline constexpr std::string_view kStatsOnlineLoading = "stats_online_loading";
inline constexpr std::string_view kStatsOnlineNone = "stats_online_none";
inline constexpr std::string_view kStatsOnlineEmpty = "stats_online_empty";

// ---- championship ----
inline constexpr std::string_view kCupQuarterFinal = "cup_quarter_final";
inline constexpr std::string_view kCupSemiFinal = "cup_semi_final";
inline constexpr std::string_view kCupFinal = "cup_final";
inline constexpr std::string_view kCupWon = "cup_won";
inline constexpr std::string_view kCupLost = "cup_lost";
inline constexpr std::string_view kCupNew = "cup_new";

// ---- country selection ----
inline constexpr std::string_view kCountryChoose = "country_choose";
inline constexpr std::string_view kCountryPlayer1 = "country_player_1";
inline constexpr std::string_view kCountryPlayer2 = "country_player_2";

// ---- past matches ----
inline constexpr std::string_view kMenuMatches = "menu_matches";
inline constexpr std::string_view kMatchesNone = "matches_none";
inline constexpr std::string_view kWatchAgain = "watch_again";
inline constexpr std::string_view kReplayPlay = "replay_play";
inline constexpr std::string_view kReplayPause = "replay_pause";
inline constexpr std::string_view kMatchesPaste = "matches_paste";
inline constexpr std::string_view kMatchesRefused = "matches_refused";
inline constexpr std::string_view kReplayCopy = "replay_copy";
inline constexpr std::string_view kReplayCopyLink = "replay_copy_link";
inline constexpr std::string_view kReplayCopied = "replay_copied";
inline constexpr std::string_view kReplayAnalyse = "replay_analyse";
inline constexpr std::string_view kReplayStop = "replay_stop";
inline constexpr std::string_view kReplayAccuracy = "replay_accuracy";

// Every key above, for checks that a table is complete.
inline constexpr std::array kScreenKeys = {
    kMenuPlay,
    kMenuQuickGame,
    kMenuTwoPlayers,
    kMenuChampionship,
    kMenuOnline,
    kMenuRandomOpponent,
    kMenuPrivateRoom,
    kMenuSettings,
    kMenuStatistics,
    kMenuHelp,
    kMenuLanguage,
    kMenuSound,
    kMenuSoundOn,
    kMenuSoundOff,
    kMenuQuit,
    kMenuBack,
    kMenuQuitQuestion,
    kMenuStay,
    kMenuSettingsCopyKept,
    kMenuSettingsLeftAlone,
    kMenuNoticeClose,
    kMenuStart,
    kModeSinglePlayer,
    kModeHotseat,
    kModeChampionship,
    kModeOnline,
    kDifficultyTitle,
    kDifficultyEasy,
    kDifficultyMedium,
    kDifficultyHard,
    kHelpTitle,
    kHelpSlide1,
    kHelpSlide2,
    kHelpSlide3,
    kHelpSlide4,
    kHelpSlide5,
    kHelpSlide6,
    kHelpNext,
    kHelpGotIt,
    kWins,
    kPlayAgain,
    kBackToMenu,
    kGameUndo,
    kGameHint,
    kGameThinking,
    kGameYourTurn,
    kGameOpponentTurn,
    kGameLeaveQuestion,
    kGameLeave,
    kGameStay,
    kReviewQuestion,
    kReviewRate,
    kReviewLater,
    kReviewNever,
    kOnlineNickname,
    kOnlineRoomName,
    kOnlineConnect,
    kOnlineConnecting,
    kOnlineSearching,
    kOnlineWaiting,
    kOnlineOpponentLeft,
    kOnlineDisconnected,
    kOnlineTryAgain,
    kOnlineCancel,
    kOnlineReady,
    kOnlineEnterRoom,
    kOnlineNoInternet,
    kOnlineNoServer,
    kStatsTitle,
    kStatsWins,
    kStatsLosses,
    kStatsComputer,
    kStatsEasy,
    kStatsMedium,
    kStatsHard,
    kStatsOnline,
    kStatsChampionship,
    kStatsTotal,
    kCountryChoose,
    kCountryPlayer1,
    kCountryPlayer2,
    kMenuYes,
    kMenuNo,
    kCupQuarterFinal,
    kCupSemiFinal,
    kCupFinal,
    kCupWon,
    kCupLost,
    kCupNew,
    kStatsAllMatches,
    kDifficultyExpert,
    kStatsExpert,
    kMenuMatches,
    kMatchesNone,
    kWatchAgain,
    kReplayPlay,
    kReplayPause,
    kMatchesPaste,
    kMatchesRefused,
    kReplayCopy,
    kReplayCopyLink,
    kReplayCopied,
    kStatsTabDevice,
    kStatsRating,
    kStatsRank,
    kStatsUnranked,
    kStatsOnlineOffline,
    kStatsOnlineLoading,
    kStatsOnlineNone,
    kStatsOnlineEmpty,
    kReplayAnalyse,
    kReplayStop,
    kReplayAccuracy,
};

}  // namespace ps::keys
