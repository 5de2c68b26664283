/*
 * Cuts GBK path text into folder names and file names, working on the bytes alone.
 * splitProgramPath and lastSeparator scan with the same rule for double-byte characters and must
 * change together, or the pieces and the folder cut would disagree on where a separator is.
 * safeRelativePieces resolves what the splitter gives it.
 */
#include "presets/program_path.h"

namespace larkbox {
namespace {

bool isSeparator(unsigned char c) { return c == '\\' || c == '/'; }

bool hasDriveLetter(const std::string& piece) {
  return piece.size() >= 2 && piece[1] == ':' &&
         ((piece[0] >= 'A' && piece[0] <= 'Z') || (piece[0] >= 'a' && piece[0] <= 'z'));
}

// Where the last separator outside a double-byte character is; npos when none.
std::size_t lastSeparator(const std::string& path) {
  std::size_t last = std::string::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    // A byte from 0x80 up takes the next one with it: in D5 5C the 5C is skipped. As the last byte
    // it has no partner and counts as an ordinary byte.
    if (c >= 0x80 && i + 1 < path.size()) {
      ++i;
    } else if (isSeparator(c)) {
      last = i;
    }
  }
  return last;
}

}  // namespace

std::vector<std::string> splitProgramPath(const std::string& path) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c >= 0x80 && i + 1 < path.size()) {
      pieces.back() += path.substr(i, 2);
      ++i;
    } else if (isSeparator(c)) {
      pieces.emplace_back();
    } else {
      pieces.back() += path[i];
    }
  }
  return pieces;
}

bool endsWithSeparator(const std::string& path) {
  // For an empty path size() - 1 wraps to npos, which lastSeparator returns too, so without the
  // first test "" would pass.
  return !path.empty() && lastSeparator(path) == path.size() - 1;
}

std::optional<std::vector<std::string>> safeRelativePieces(const std::string& name) {
  const std::vector<std::string> pieces = splitProgramPath(name);
  if (pieces.front().empty() && pieces.size() > 1) return std::nullopt;  // "/x", "\x", "\\host"
  if (hasDriveLetter(pieces.front())) return std::nullopt;               // "C:x", "C:\x"
  std::vector<std::string> kept;
  for (const std::string& piece : pieces) {
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
      continue;
    }
    kept.push_back(piece);
  }
  return kept;
}

FolderAndName splitFolderAndName(const std::string& path) {
  const std::size_t last = lastSeparator(path);
  if (last == std::string::npos) return {"", path};
  return {path.substr(0, last + 1), path.substr(last + 1)};
}

}  // namespace larkbox
