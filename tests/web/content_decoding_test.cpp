// The gzip decoder of the Windows transfer, without a server: codings by name, a body
// decoded whole or a byte at a time, the limit on decoded bytes, and streams that are
// cut, damaged or followed by more bytes.
#include <gtest/gtest.h>

#include <string>

#include "tools/gzip_encode.h"
#include "web/content_decoding.h"

namespace larkbox {
namespace {

using Step = GzipBodyDecoder::Step;
using tools::gzipEncoded;

// The whole value has to name the coding. Case and surrounding blanks or tabs don't matter, but a
// list, a parameter or a longer word gives Other, even when it begins with gzip.
TEST(ContentDecoding, CodingsByName) {
  const struct {
    const char* value;
    ContentCoding coding;
  } rows[] = {
      {"", ContentCoding::Identity},
      {"identity", ContentCoding::Identity},
      {" IDENTITY ", ContentCoding::Identity},
      {"gzip", ContentCoding::Gzip},
      {"GZip", ContentCoding::Gzip},
      {"\tgzip ", ContentCoding::Gzip},
      {"x-gzip", ContentCoding::Gzip},
      {"deflate", ContentCoding::Other},
      {"br", ContentCoding::Other},
      {"gzip, identity", ContentCoding::Other},
      {"gzip;q=1", ContentCoding::Other},
      {"gzipx", ContentCoding::Other},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(contentCodingOf(row.value), row.coding);
  }
}

// The same size gives the same text in each run. The loop may run past the size, so resize cuts
// the last number: text(5) builds "0,2654435761," and keeps "0,265".
std::string text(std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) text += std::to_string(i * 2654435761u) + ",";
  text.resize(bytes);
  return text;
}

TEST(ContentDecoding, WholeOrAByteAtATime) {
  const std::string plain = text(300000);
  const std::string coded = gzipEncoded(plain);
  {
    GzipBodyDecoder decoder;
    std::string body;
    // The limit of 1 MiB is well above the 300000 decoded bytes, so it plays no part here.
    EXPECT_EQ(decoder.add(coded, body, 1 << 20), Step::Done);
    EXPECT_TRUE(decoder.complete());
    EXPECT_TRUE(body == plain);
  }
  // A new decoder, because the first has reached its end and would stay there.
  GzipBodyDecoder decoder;
  std::string body;
  // The last byte is held back. It belongs to the length field that closes a gzip stream, so the
  // step must stay More even once the text itself is out.
  for (std::size_t i = 0; i + 1 < coded.size(); ++i) {
    ASSERT_EQ(decoder.add(coded.substr(i, 1), body, 1 << 20), Step::More) << i;
  }
  EXPECT_FALSE(decoder.complete());  // cut before its last byte
  EXPECT_EQ(decoder.add(coded.substr(coded.size() - 1), body, 1 << 20), Step::Done);
  EXPECT_TRUE(body == plain);
}

// A body that just fills its limit is Done, not Capped: 100000 bytes pass a limit of 100000, while
// a limit of 99999 keeps 99999. With a limit of 0, an empty body still ends as Done.
TEST(ContentDecoding, TheLimitCountsDecodedBytes) {
  const std::string plain = text(100000);
  const struct {
    const char* name;
    std::string coded;
    std::size_t limit;
    Step step;
    std::size_t kept;
  } rows[] = {
      {"exactly the limit", gzipEncoded(plain), plain.size(), Step::Done, plain.size()},
      {"a byte over", gzipEncoded(plain), plain.size() - 1, Step::Capped, plain.size() - 1},
      {"a limit of nothing", gzipEncoded(plain), 0, Step::Capped, 0},
      {"an empty body", gzipEncoded(""), 0, Step::Done, 0},
      // 64 MiB of zeros in about 64 KB: decoding stops at the limit.
      {"a bomb", gzipEncoded(std::string(std::size_t{64} << 20, '\0'), Z_BEST_COMPRESSION), 1 << 20,
       Step::Capped, 1 << 20},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    GzipBodyDecoder decoder;
    std::string body;
    EXPECT_EQ(decoder.add(row.coded, body, row.limit), row.step);
    EXPECT_EQ(body.size(), row.kept);
    // The end is kept: more bytes change nothing.
    EXPECT_EQ(decoder.add(row.coded, body, row.limit), row.step);
    EXPECT_EQ(body.size(), row.kept);
  }
}

TEST(ContentDecoding, DamagedStreamsAndBytesAfterTheEnd) {
  const std::string plain = text(50000);
  const std::string coded = gzipEncoded(plain);
  std::string damaged = coded;
  // A gzip stream ends with four CRC bytes and four length bytes, so the sixth from the end lies
  // in the CRC. The compressed data stays intact and just the check can fail.
  damaged[damaged.size() - 6] = static_cast<char>(damaged[damaged.size() - 6] ^ 1);  // the CRC
  const struct {
    const char* name;
    std::string coded;
    Step step;
  } rows[] = {
      {"not gzip at all", "{\"plain\":true}", Step::Failed},
      {"a zlib stream, not gzip", "\x78\x9c\x03\x00\x00\x00\x00\x01", Step::Failed},
      {"a checksum that does not match", damaged, Step::Failed},
      {"cut short", coded.substr(0, coded.size() / 2), Step::More},
      {"followed by other bytes", coded + "trailing garbage", Step::Done},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    GzipBodyDecoder decoder;
    std::string body;
    EXPECT_EQ(decoder.add(row.coded, body, 1 << 20), row.step);
    // For the row with trailing bytes, this shows that they are not added to the body.
    if (row.step == Step::Done) {
      EXPECT_TRUE(body == plain);
    }
    // A cut stream reports More rather than Failed, so complete() is how a caller learns at the
    // end of input that the body is not whole.
    EXPECT_EQ(decoder.complete(), row.step == Step::Done);
  }
}

}  // namespace
}  // namespace larkbox
