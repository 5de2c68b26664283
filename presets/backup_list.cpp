/*
 * Turns a backup list into tab-separated lines of text and back. Both directions share the name
 * check and the refusal of repeated names, and both give nothing at the first bad entry instead of
 * a partial list. Names are held as GBK but written as UTF-8, so each one is converted on the way
 * out and on the way in. Reading splits the text into lines, then each line into fields, and the
 * first field and the field count decide which kind of entry it is.
 */
#include "presets/backup_list.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <set>

#include "text/gbk.h"

namespace larkbox {
namespace {

constexpr std::string_view kFirstLine = "larkbox preset backup 1";
constexpr std::string_view kReplaced = "replaced";
constexpr std::string_view kCreated = "created";
constexpr std::uint32_t kNanosecondsPerSecond = 1'000'000'000;
constexpr int kNanosecondDigits = 9;

// Refusing control characters also keeps tab and LF out of names, so a name can't break the field
// and line structure. The cast to unsigned matters: with a signed char, UTF-8 bytes from 0x80 up
// would be negative and count as below 0x20.
bool isWritableName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == '/' || c == '\\';
  });
}

std::string formatTime(const FileTime& time) {
  std::string digits = std::to_string(time.nanoseconds);
  // Leading zeros give the digits their place as a fraction: 5 ns becomes 000000005, while
  // 500000000 is trimmed below to 5. The count is an unsigned subtraction, so nanoseconds must
  // have at most nine digits.
  digits.insert(0, static_cast<std::size_t>(kNanosecondDigits) - digits.size(), '0');
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return std::to_string(time.seconds) + "." + digits;
}

// Empty pieces are kept, so n separators give n + 1 pieces and the result has at least one. The
// pieces are views into the text and must not outlive it.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

template <typename Number>
std::optional<Number> parseNumber(std::string_view text, int base = 10) {
  Number value{};
  if (text.empty() || text.front() == '+') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The number must take up the whole field: "12x" stops early and is refused, as is a value too
  // large for the type.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<FileTime> parseTime(std::string_view text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view fraction = text.substr(dot + 1);
  if (fraction.empty() || fraction.size() > kNanosecondDigits || fraction.front() == '-')
    return std::nullopt;
  const std::optional<std::int64_t> seconds = parseNumber<std::int64_t>(text.substr(0, dot));
  std::optional<std::uint32_t> nanoseconds = parseNumber<std::uint32_t>(fraction);
  if (!seconds || !nanoseconds) return std::nullopt;
  // Restores the trimmed zeros: "5" has one digit, so eight multiplications make it 500000000.
  for (std::size_t i = fraction.size(); i < kNanosecondDigits; ++i) *nanoseconds *= 10;
  if (*nanoseconds >= kNanosecondsPerSecond) return std::nullopt;
  return FileTime{*seconds, *nanoseconds};
}

}  // namespace

bool BackupList::covers(const Text& name) const {
  return std::any_of(replaced.begin(), replaced.end(),
                     [&name](const Replaced& file) { return file.name == name; }) ||
         std::find(created.begin(), created.end(), name) != created.end();
}

std::optional<std::string> formatBackupList(const BackupList& list) {
  std::set<std::string> names;
  // One set serves both loops, so a name that is in replaced and in created is refused as well.
  const auto take = [&names](const Text& name) -> std::optional<std::string> {
    std::string utf8 = gbkToUtf8(name);
    if (!isWritableName(utf8) || !names.insert(utf8).second) return std::nullopt;
    return utf8;
  };
  std::string text(kFirstLine);
  text += '\n';
  for (const BackupList::Replaced& file : list.replaced) {
    const std::optional<std::string> name = take(file.name);
    if (!name) return std::nullopt;
    const std::uint32_t attributes = file.stamp.attributes;
    // Room enough: a 32-bit value has at most 11 octal digits. to_chars writes no terminator, so
    // the string is built up to written.ptr.
    char octal[16];
    const auto written = std::to_chars(octal, octal + sizeof octal, attributes, 8);
    text += std::string(kReplaced) + '\t' + *name + '\t' + std::string(octal, written.ptr) + '\t' +
            formatTime(file.stamp.access) + '\t' + formatTime(file.stamp.modification) + '\t' +
            formatTime(file.stamp.creation) + '\n';
  }
  for (const Text& created : list.created) {
    const std::optional<std::string> name = take(created);
    if (!name) return std::nullopt;
    text += std::string(kCreated) + '\t' + *name + '\n';
  }
  return text;
}

std::optional<BackupList> parseBackupList(std::string_view text) {
  // A missing final LF means the last line may be cut short. The LF is dropped before splitting,
  // or it would yield an empty last line that fails the field check.
  if (text.empty() || text.back() != '\n') return std::nullopt;
  std::vector<std::string_view> lines = splitAt(text.substr(0, text.size() - 1), '\n');
  if (lines.front() != kFirstLine) return std::nullopt;
  BackupList list;
  std::set<std::string_view> names;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string_view> fields = splitAt(lines[i], '\t');
    if (fields.size() < 2 || !isWritableName(fields[1]) || !names.insert(fields[1]).second)
      return std::nullopt;
    const Text name = utf8ToGbk(fields[1]);
    // A name the program could not have written (not UTF-8, or beyond GBK) would come
    // back as another name.
    if (gbkToUtf8(name) != fields[1]) return std::nullopt;
    if (fields[0] == kCreated && fields.size() == 2) {
      list.created.push_back(name);
      continue;
    }
    // What is left must be a replaced line with all six fields; an unknown first field or a
    // created line with extra fields ends here too.
    if (fields[0] != kReplaced || fields.size() != 6) return std::nullopt;
    const std::optional<std::uint32_t> attributes = parseNumber<std::uint32_t>(fields[2], 8);
    const std::optional<FileTime> access = parseTime(fields[3]);
    const std::optional<FileTime> modification = parseTime(fields[4]);
    const std::optional<FileTime> creation = parseTime(fields[5]);
    if (!attributes || !access || !modification || !creation) return std::nullopt;
    list.replaced.push_back({name, {*attributes, *access, *modification, *creation}});
  }
  return list;
}

}  // namespace larkbox
