/*
 * Gathers the build's values into one struct and settles which settings and data folders are used.
 */
#include "stats/program_constants.h"

#include "build_constants.h"
#include "presets/system_state.h"
#include "settings/settings_folder.h"

namespace larkbox {

ProgramConstants ProgramConstants::fromBuild() {
  // Members not assigned below keep their defaults; the optional folders stay unset, so the user's
  // own are used.
  ProgramConstants constants;
  constants.statsServiceHost = build::kStatsServiceHost;
  constants.pubgApiHost = build::kPubgApiHost;
  constants.imageNetworkHost = build::kImageNetworkHost;
  constants.defaultAvatarHash = build::kDefaultAvatarHash;
  constants.tutorialVideoUrl = build::kTutorialVideoUrl;
  constants.feedbackChatUrl = build::kFeedbackChatUrl;
  constants.profilePageUrl = build::kProfilePageUrl;
  constants.microblogUrl = build::kMicroblogUrl;
  constants.caFile = build::kCaFile;
  return constants;
}

std::string settingsFolderFor(const ProgramConstants& constants) {
  // Presence decides, not content: an empty string that was given is returned as it is.
  return constants.settingsFolder ? *constants.settingsFolder : userSettingsFolder();
}

Text dataFolderFor(const ProgramConstants& constants) {
  return constants.dataFolder ? *constants.dataFolder : userDataFolder();
}

}  // namespace larkbox
