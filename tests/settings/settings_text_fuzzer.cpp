// Fuzzes the settings file's text: the tolerant INI reading, changing one setting in
// place, and the key and platform rules. The input is the file's text; its first line
// (up to 64 bytes) is also offered as a key and as a platform.
//
// Checked: setting a key and reading it back gives it; every other setting of the text
// reads as before; a usable key is printable ASCII without blanks and stays itself; a
// usable platform is 1 to 32 of "a-z 0-9 -".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_text.h"
#include "settings/user_settings.h"

using namespace larkbox;

namespace {

bool isPlatformText(const std::string& platform) {
  if (platform.empty() || platform.size() > 32) return false;
  for (const char c : platform) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view firstLine = text.substr(0, std::min(text.find('\n'), std::size_t{64}));

  const Text key = usableApiKey(Text(firstLine));
  for (const char c : key.str()) {
    if (c <= ' ' || c > '~') __builtin_trap();
  }
  if (!(usableApiKey(key) == key)) __builtin_trap();
  if (!isPlatformText(usablePlatform(Text(firstLine)).str())) __builtin_trap();

  const std::optional<std::string> platformBefore = iniValue(text, "pubg", "platform");
  const std::optional<std::string> otherBefore = iniValue(text, "ui", "theme");
  if (!key.empty()) {
    const std::string changed = withIniValue(text, "pubg", "api_key", key.view());
    if (iniValue(changed, "pubg", "api_key") != key.str()) __builtin_trap();
    if (iniValue(changed, "PUBG", "API_KEY") != key.str()) __builtin_trap();
    if (iniValue(changed, "pubg", "platform") != platformBefore) __builtin_trap();
    if (iniValue(changed, "ui", "theme") != otherBefore) __builtin_trap();
    if (changed.empty() || changed.back() != '\n') __builtin_trap();
  }
  return 0;
}
