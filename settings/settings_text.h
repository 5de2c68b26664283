// The settings file's text: INI read tolerantly and changed in place.
//
// A line is cut at "\n", a "\r" before it dropped. Blanks are spaces and tabs.
//   - "[name]" with blanks around it opens the section "name" (the name trimmed);
//   - a line whose first non-blank is ";" or "#" is a comment;
//   - "key = value" is a setting: key and value trimmed of blanks, and a value
//     enclosed in one pair of double quotes loses them;
//   - anything else (blank lines, lines without "=", settings before any section) is
//     kept and means nothing.
// Section and key names compare ignoring ASCII case. When a key occurs more than once
// in a section, the first one counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace larkbox {

// The value of key in section, or nothing when the file has no such setting.
std::optional<std::string> iniValue(std::string_view text, std::string_view section,
                                    std::string_view key);

// The text with key in section set to value: the first such setting line is replaced
// by "key = value"; without one, that line goes after the section's last setting (or
// right after its header); without the section, "[section]" and the line are added at
// the end. Every other line (comments, blanks, unknown keys and sections) stays as it
// was. A value enclosed in double quotes of its own is written inside one more pair, as
// reading takes one pair away. The result ends in "\n". value must hold no line break.
std::string withIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

}  // namespace larkbox
