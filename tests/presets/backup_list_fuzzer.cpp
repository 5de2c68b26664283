// Fuzzes the preset backup's list: any bytes read as a list. A damaged list must never
// be taken for a backup, so the reading takes exactly what the writing writes.
//
// Checked: a text that reads as a list is the very text the list is written as, and
// that text reads back as the same list.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "presets/backup_list.h"

using namespace larkbox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<BackupList> list = parseBackupList(text);
  if (!list) return 0;
  const std::optional<std::string> written = formatBackupList(*list);
  if (!written || *written != text) __builtin_trap();
  if (parseBackupList(*written) != list) __builtin_trap();
  return 0;
}
