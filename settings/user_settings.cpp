/*
 * Reads and stores the API key and platform, passing each through its own check before use. Values
 * from the file are filtered on reading too, since the user may have edited it by hand. Storing
 * reads the whole text, changes it in memory and writes it once.
 */
#include "settings/user_settings.h"

#include <optional>

#include "settings/settings_file.h"
#include "settings/settings_text.h"
#include "text/ascii.h"

namespace larkbox {
namespace {

constexpr char kSection[] = "pubg";
constexpr char kKeyName[] = "api_key";
constexpr char kPlatformName[] = "platform";
constexpr std::size_t kMaxKeyBytes = 4096;
constexpr std::size_t kMaxPlatformBytes = 32;

// Blanks of both kinds may be mixed, so each loop retests after every removal. The size check at
// the end keeps size() - 2 from wrapping on shorter text.
std::string_view trimAllBlanks(std::string_view text) {
  constexpr std::string_view ideographicSpace = "\xA1\xA1";  // GBK, as the edit box gives it
  while (true) {
    if (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
      text.remove_prefix(1);
    } else if (text.substr(0, 2) == ideographicSpace) {
      text.remove_prefix(2);
    } else {
      break;
    }
  }
  while (true) {
    if (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
      text.remove_suffix(1);
    } else if (text.size() >= 2 && text.substr(text.size() - 2) == ideographicSpace) {
      text.remove_suffix(2);
    } else {
      break;
    }
  }
  return text;
}

}  // namespace

Text usableApiKey(const Text& text) {
  const std::string_view key = trimAllBlanks(text.view());
  if (key.empty() || key.size() > kMaxKeyBytes) return {};
  for (const char c : key) {
    // Bytes above 0x7F are refused whether char is signed (negative, so below the blank) or
    // unsigned (above "~").
    if (c <= ' ' || c > '~') return {};
  }
  return Text(key);
}

Text usablePlatform(const Text& text) {
  // Lowering comes before the check, so " Steam " passes as "steam", while "a/b" falls back to the
  // default.
  std::string platform = asciiLowered(trimAllBlanks(text.view()));
  if (platform.empty() || platform.size() > kMaxPlatformBytes) return kDefaultPlatform;
  for (const char c : platform) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return kDefaultPlatform;
  }
  return Text(std::move(platform));
}

PubgSettings readPubgSettings(const std::string& configFolder) {
  PubgSettings settings;
  const SettingsFileText file = readSettingsFile(configFolder);
  if (file.state != SettingsFileState::Read) return settings;
  // Key and platform are handled separately, so an unusable key does not cost the user the
  // platform.
  if (const std::optional<std::string> key = iniValue(file.text, kSection, kKeyName)) {
    settings.apiKey = usableApiKey(*key);
  }
  if (const std::optional<std::string> platform = iniValue(file.text, kSection, kPlatformName)) {
    settings.platform = usablePlatform(*platform);
  }
  return settings;
}

bool storePubgApiKey(const std::string& configFolder, const Text& key) {
  const Text usable = usableApiKey(key);
  // Refused before the file is touched, so a bad entry cannot overwrite a stored key.
  if (usable.empty()) return false;
  const SettingsFileText file = readSettingsFile(configFolder);
  if (file.state == SettingsFileState::Unusable) return false;
  std::string text = withIniValue(file.text, kSection, kKeyName, usable.view());
  // Only a missing platform line is added; one already there stays, whatever its value.
  if (!iniValue(text, kSection, kPlatformName)) {
    // Written out, so that a user who looks into the file sees where to change it.
    text = withIniValue(text, kSection, kPlatformName, kDefaultPlatform);
  }
  return writeSettingsFile(configFolder, text);
}

}  // namespace larkbox
