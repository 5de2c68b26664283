// A game settings file (.ini) as lines of text, read the way the game's engine reads
// it and written back byte for byte: every line keeps its own text and its own line
// end, so a file that is read and written unchanged comes out exactly as it went in.
//
// What the engine reads, and so what this reads:
// - plain 8-bit text, UTF-8 with a byte-order mark (EF BB BF), or UTF-16 little-endian
//   with a byte-order mark (FF FE); the engine writes either of the last two;
// - lines ending in CR LF or LF; a CR alone is part of its line;
// - "[Section]" headers, "key=value" settings (a key may repeat within a section: a
//   list), comment lines beginning with ";", blank lines; a line that is none of these
//   is kept as it stands, since the engine ignores it.
// It does not read: UTF-16 big-endian, UTF-16 without a byte-order mark, UTF-16 that
// does not decode (an odd length, a lone surrogate), or binary data (a zero byte or
// character). Such a file is not text to this program, and nothing in it is changed.
//
// docs/notes/presets.md says why this is our own code and not a library's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkbox {

enum class IniEncoding { Plain, Utf8WithMark, Utf16LeWithMark };

// How a line ends: "", "\n" or "\r\n". Only a file's last line can end in nothing.
enum class LineEnd : unsigned char { None, Lf, Crlf };
std::string_view lineEndText(LineEnd end);

// A settings file's lines, each its text (without its end) and its end, kept in one
// buffer: the files run to a few hundred lines, and a merge reads and writes them all.
// A line's text is the file's own bytes for plain and UTF-8 files, UTF-8 for a UTF-16
// file.
class IniText final {
 public:
  explicit IniText(IniEncoding encoding = IniEncoding::Plain) : encoding_(encoding) {}

  IniEncoding encoding() const { return encoding_; }
  std::size_t lineCount() const { return lines_.size(); }
  // The line's text without its end; valid until a line is added.
  std::string_view line(std::size_t i) const {
    return std::string_view(content_).substr(lines_[i].start, lines_[i].size);
  }
  LineEnd lineEnd(std::size_t i) const { return lines_[i].end; }

  void addLine(std::string_view text, LineEnd end);
  void setLineEnd(std::size_t i, LineEnd end) { lines_[i].end = end; }
  // Room for about this many bytes of text and lines.
  void reserve(std::size_t bytes, std::size_t lines);

  // The line end lines added to this text take: the first line end the text has, CR
  // LF (the game's own) when it has none.
  LineEnd newLineEnd() const;

  friend bool operator==(const IniText& a, const IniText& b);

 private:
  struct Span {
    std::size_t start = 0;
    std::size_t size = 0;
    LineEnd end = LineEnd::None;
  };
  IniEncoding encoding_;
  std::string content_;  // the lines' texts one after the other, without their ends
  std::vector<Span> lines_;
};

// The file's bytes as lines; nothing when they are not text (above). An empty file is
// plain text without lines. A file ending in a line end has no empty line after it.
std::optional<IniText> readIniText(std::string_view bytes);

// The bytes of the text in its encoding, byte-order mark first. For UTF-16 the lines
// are UTF-8; a byte that is not UTF-8 (which only a line that did not come from the
// file can hold) becomes U+FFFD.
std::string writeIniText(const IniText& text);

// What one line is, as the engine reads it. Surrounding blanks (spaces, tabs) do not
// count: "  [Core.System] " is a section header.
enum class IniLineKind { Blank, Comment, Section, Setting, Other };

struct IniLineParts final {
  IniLineKind kind = IniLineKind::Other;
  // section: the name between the brackets. setting: the key before the first "=",
  // blanks around it dropped, its prefix ("+", "-", "." or "!") kept as written.
  std::string_view name;
  // setting: everything after the first "=", blanks around it dropped.
  std::string_view value;
};

// A setting needs a key: "=x" is `other`. A line beginning with ";" is a comment even
// when it holds "=".
IniLineParts parseIniLine(std::string_view line);

// Whether two section names or keys are the same to the engine, which ignores ASCII
// case in both ("/script/engine.renderersettings" is "/Script/Engine.RendererSettings").
bool sameIniName(std::string_view a, std::string_view b);

// Hashing and comparing names as sameIniName does, for maps that find a section or key
// whatever its case without a folded copy of it.
struct IniNameHash {
  std::size_t operator()(std::string_view name) const;
};
struct IniNameEqual {
  bool operator()(std::string_view a, std::string_view b) const { return sameIniName(a, b); }
};

}  // namespace larkbox
