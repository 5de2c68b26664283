// The user's own settings for the official statistics API: the personal key and the
// platform, in section "[pubg]" of the settings file (settings_file.h), keys "api_key"
// and "platform".
//
// The key is a secret: it is never logged, never shown except masked, and stored only
// in the owner-only settings file.
#pragma once

#include <string>

#include "text/text.h"

namespace larkbox {

inline constexpr char kDefaultPlatform[] = "steam";

struct PubgSettings final {
  Text apiKey;  // empty: no usable key set
  Text platform = kDefaultPlatform;
};

// The key as it may be used: the text with blanks (spaces, tabs, ideographic spaces)
// trimmed at both ends; empty when the rest is empty, longer than 4096 bytes, or holds
// anything but printable ASCII without blanks (a line break or a blank inside would
// change the request's header lines).
Text usableApiKey(const Text& text);

// The platform as it may go into a request path: trimmed, ASCII letters lower-cased,
// then letters, digits and "-", 1 to 32 of them; anything else (or nothing) gives
// kDefaultPlatform.
Text usablePlatform(const Text& text);

// Reads the settings. A missing or unusable file, a missing section or key: the
// defaults (no key, "steam"). The key and platform pass usableApiKey / usablePlatform.
PubgSettings readPubgSettings(const std::string& configFolder);

// Stores a key (after usableApiKey) in the settings file, keeping every other line of
// it. False when the key is not usable, when an existing file cannot be read (it is
// then left alone rather than replaced by a file without its other lines), or when
// writing fails.
bool storePubgApiKey(const std::string& configFolder, const Text& key);

}  // namespace larkbox
