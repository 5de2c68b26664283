// The curl backend's header block: what it keeps of the lines curl hands over, and how
// the caller then reads it (rawHeadersFromBlock).
#include "web/curl_header_block.h"

#include <gtest/gtest.h>

#include <string>

#include "web/request_text.h"

namespace larkbox {
namespace {

TEST(HeaderBlock, KeepsTheFinalResponseOnly) {
  HeaderBlock block;
  for (const char* line :
       {"HTTP/1.1 302 Found\r\n", "Location: /next\r\n", "\r\n", "HTTP/1.1 100 Continue\r\n",
        "\r\n", "HTTP/1.1 200 OK\n", "Content-Length: 2\r\n", "\r\n", "X-Trailer: late\r\n"}) {
    block.addLine(line);
  }
  EXPECT_EQ(rawHeadersFromBlock(block.block()).str(),
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n");
}

TEST(HeaderBlock, BlankWhenNothingCameOrTooLong) {
  const std::string spaces(kRawHeaderRoom, ' ');
  EXPECT_EQ(rawHeadersFromBlock(HeaderBlock().block()).str(), spaces);

  // The block must fit with a terminating zero: 4999 bytes do, 5000 do not.
  for (const int length : {4999, 5000, 5001, 20000}) {
    SCOPED_TRACE(length);
    const std::string status = "HTTP/1.1 200 OK\r\n";
    const std::string filler(length - status.size() - 2 - 2 - 3, 'v');  // "X: " line, "\r\n", blank
    HeaderBlock block;
    block.addLine(status);
    block.addLine("X: " + filler + "\r\n");
    block.addLine("\r\n");
    if (length < kRawHeaderRoom) {
      EXPECT_EQ(rawHeadersFromBlock(block.block()).length(), length);
    } else {
      EXPECT_EQ(rawHeadersFromBlock(block.block()).str(), spaces);
    }
  }
}

}  // namespace
}  // namespace larkbox
