#include "web/curl_header_block.h"

#include "web/request_text.h"

namespace larkbox {

void HeaderBlock::addLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.substr(0, 5) == "HTTP/") {
    block_.clear();
    complete_ = false;
  } else if (complete_) {
    return;  // trailers after the body are not part of the block
  }
  if (line.empty()) complete_ = true;
  if (block_.size() >= static_cast<std::size_t>(kRawHeaderRoom)) return;  // too long already
  block_.append(line);
  block_.append("\r\n");
}

}  // namespace larkbox
