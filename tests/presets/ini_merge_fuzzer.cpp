// Feeds arbitrary bytes to the settings-file reader and the merge, as a player's file
// and a preset's: the first two bytes give the length of the player's part (little
// endian, taken modulo what is left), the rest is the preset's; the lowest bit of the
// first byte chooses the allow-list or every setting. It aborts when
// - a file read as text is not written back byte for byte;
// - a merge says it changed nothing but the bytes differ, or the other way round;
// - merging the same preset into the merged file changes anything again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "presets/graphics_settings.h"
#include "presets/ini_merge.h"
#include "presets/ini_text.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

std::optional<larkbox::IniText> readBack(std::string_view bytes) {
  std::optional<larkbox::IniText> text = larkbox::readIniText(bytes);
  if (text) check(larkbox::writeIniText(*text) == bytes);
  return text;
}

// A preset's byte that is not UTF-8 cannot go into a UTF-16 file as it is (it becomes
// U+FFFD there), so merging again would see another value: no such pair is checked
// for that.
bool writesExactly(const larkbox::IniText& player, std::string_view preset) {
  if (player.encoding() != larkbox::IniEncoding::Utf16LeWithMark) return true;
  for (const char c : preset) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t playerSize = (data[0] | (std::size_t{data[1]} << 8)) % (rest.size() + 1);
  const std::string_view playerBytes = rest.substr(0, playerSize);
  const std::string_view presetBytes = rest.substr(playerSize);
  const larkbox::IniSettingFilter applies =
      (data[0] & 1) != 0 ? larkbox::IniSettingFilter(larkbox::isAllowListedSetting) : nullptr;

  const std::optional<larkbox::IniText> player = readBack(playerBytes);
  const std::optional<larkbox::IniText> preset = readBack(presetBytes);
  if (!player || !preset) return 0;
  const larkbox::IniMerge merge = larkbox::mergeIniSettings(*player, *preset, applies);
  check(merge.merged.encoding() == player->encoding());
  if (!writesExactly(*player, presetBytes)) return 0;
  check(merge.changes.empty() == (larkbox::writeIniText(merge.merged) == playerBytes));
  check(larkbox::mergeIniSettings(merge.merged, *preset, applies).changes.empty());
  return 0;
}
