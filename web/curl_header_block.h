// The header block of the final response, collected as curl hands over its lines (the
// WinINet backend reads its block whole). Interim, redirect and proxy answers are
// dropped, and so are trailers.
#pragma once

#include <string>
#include <string_view>

namespace larkbox {

class HeaderBlock final {
 public:
  // A status line ("HTTP/...") starts a new block; every line is stored ending in
  // "\r\n"; the blank line ends the block and lines after it (trailers) are ignored.
  // Storing stops once the block has kRawHeaderRoom bytes (request_text.h): a longer
  // block reads as blanks anyway.
  void addLine(std::string_view line);
  const std::string& block() const { return block_; }

 private:
  std::string block_;
  bool complete_ = false;
};

}  // namespace larkbox
