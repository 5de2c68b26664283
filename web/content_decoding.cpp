#include "web/content_decoding.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace larkbox {
namespace {

// Decoded bytes produced per inflate call.
constexpr std::size_t kStepBytes = 64 * 1024;
// gzip's header only (RFC 1952), not zlib's or raw deflate.
constexpr int kGzipWindowBits = 15 + 16;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

ContentCoding contentCodingOf(std::string_view contentEncoding) {
  const std::string_view coding = trimmed(contentEncoding);
  if (coding.empty() || sameIgnoringCase(coding, "identity")) return ContentCoding::Identity;
  if (sameIgnoringCase(coding, "gzip") || sameIgnoringCase(coding, "x-gzip"))
    return ContentCoding::Gzip;
  return ContentCoding::Other;
}

struct GzipBodyDecoder::Stream {
  z_stream z{};
  bool started = false;
  // Decoded bytes land here first, so that the body grows only by what was decoded.
  std::unique_ptr<char[]> out = std::make_unique<char[]>(kStepBytes);
  ~Stream() {
    if (started) inflateEnd(&z);
  }
};

GzipBodyDecoder::GzipBodyDecoder() : stream_(std::make_unique<Stream>()) {
  stream_->started = inflateInit2(&stream_->z, kGzipWindowBits) == Z_OK;
  if (!stream_->started) last_ = Step::Failed;
}

GzipBodyDecoder::~GzipBodyDecoder() = default;

GzipBodyDecoder::Step GzipBodyDecoder::add(std::string_view coded, std::string& body,
                                           std::size_t limit) {
  if (last_ != Step::More) return last_;
  z_stream& z = stream_->z;
  while (!coded.empty()) {
    // zlib counts in uInt; a larger piece goes in parts.
    const auto piece = static_cast<uInt>(std::min<std::size_t>(coded.size(), 1u << 30));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(coded.data()));
    z.avail_in = piece;
    // Inflate may take all the input into its bit buffer while output is still
    // pending, so it is asked again while it fills the room it is given.
    bool filled = true;
    while (z.avail_in > 0 || filled) {
      // One byte of room past the limit tells a body that goes on from one that ends
      // exactly there (its gzip trailer may still be in the input).
      const std::size_t room = std::min(kStepBytes, limit + 1 - body.size());
      z.next_out = reinterpret_cast<Bytef*>(stream_->out.get());
      z.avail_out = static_cast<uInt>(room);
      const int result = inflate(&z, Z_NO_FLUSH);
      filled = z.avail_out == 0;
      body.append(stream_->out.get(), room - z.avail_out);
      if (body.size() > limit) {
        body.resize(limit);
        return last_ = Step::Capped;
      }
      if (result == Z_STREAM_END) return last_ = Step::Done;
      // No progress without more input: wait for it.
      if (result == Z_BUF_ERROR && z.avail_in == 0) break;
      if (result != Z_OK) return last_ = Step::Failed;
    }
    coded.remove_prefix(piece);
  }
  return Step::More;
}

}  // namespace larkbox
