// The values a build compiles in (hosts, link targets, the default avatar) gathered in
// one struct that the window is built with, so that tests and the demo can hand in
// their own local servers, CA bundle, opener and configuration folder.
#pragma once

#include <optional>
#include <string>

#include "text/text.h"

namespace larkbox {

struct ProgramConstants {
  Text statsServiceHost;   // plain HTTP, may carry ":port"
  Text pubgApiHost;        // the game's official statistics API, HTTPS, may carry ":port"
  Text imageNetworkHost;   // HTTPS, may carry ":port"
  Text defaultAvatarHash;  // "fe/fef49e..." form
  Text tutorialVideoUrl;
  Text feedbackChatUrl;
  Text profilePageUrl;
  Text microblogUrl;
  std::string caFile;  // empty: the system's trust store

  // Program that opens a URL in the browser, given the URL as its one argument.
  std::string urlOpener = "xdg-open";
  // Roaming application-data folder ending in a backslash; left out, the program
  // looks for the game's Wine or Steam Play prefix.
  std::optional<Text> appDataFolder;
  // The user's data folder, below which larkbox keeps the backup of the game's
  // configuration; left out, $XDG_DATA_HOME or ~/.local/share (Windows: the local
  // application-data folder).
  std::optional<Text> dataFolder;
  // The game's executable; an install asks first while it runs.
  std::string gameProgram = "TslGame.exe";
  // Configuration folder (UTF-8) that holds "larkbox/larkbox.ini"; left out, the
  // user's own (settings/settings_folder.h); empty, no settings at all (nothing is read
  // or stored, so no API key is set).
  std::optional<std::string> settingsFolder;

  // The values of this build (the LARKBOX_* cache variables).
  static ProgramConstants fromBuild();
};

// The configuration folder the settings live under: the constants' settingsFolder when
// given (tests, the demo), else the user's own (settings/settings_folder.h).
std::string settingsFolderFor(const ProgramConstants& constants);

// The data folder the look-ups' caches live under: the constants' dataFolder when
// given, else the user's own (presets/system_state.h's userDataFolder).
Text dataFolderFor(const ProgramConstants& constants);

}  // namespace larkbox
