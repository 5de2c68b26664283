// Decoding a gzip-coded body as it arrives, within the body limit: the Windows
// transfer's own (WinINet hands the coded bytes over as they came; libcurl decodes
// for the Linux transfer). Platform-free, so that it is tested on both.
//
// The limit counts decoded bytes: a small coded body that would decode to more (a
// "compression bomb") stops at the limit, having produced no more than it and having
// held no more than one read's worth besides.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace larkbox {

// How an answer's body is coded, from its Content-Encoding value.
enum class ContentCoding {
  Identity,  // no value, or "identity": the bytes as they are
  Gzip,      // "gzip" or "x-gzip" (any letter case, blanks around it)
  Other,     // anything else, a list of codings included: not ours to read
};
ContentCoding contentCodingOf(std::string_view contentEncoding);

class GzipBodyDecoder final {
 public:
  enum class Step {
    More,    // everything given was taken; more may follow
    Done,    // the gzip stream has ended; bytes after it are not read
    Capped,  // the body reached the limit: it holds exactly `limit` bytes
    Failed,  // the bytes are not a gzip stream (or zlib could not start)
  };

  GzipBodyDecoder();
  ~GzipBodyDecoder();
  GzipBodyDecoder(const GzipBodyDecoder&) = delete;
  GzipBodyDecoder& operator=(const GzipBodyDecoder&) = delete;

  // Decodes the next coded bytes and appends what they decode to at the end of body,
  // never letting body grow past limit bytes (body must not be longer than limit when
  // called). A body that decodes to exactly limit bytes is Done, not Capped. Once a
  // step is Done, Capped or Failed, later calls change nothing and give it again.
  Step add(std::string_view coded, std::string& body, std::size_t limit);

  // Whether the stream ended whole (Done); a body whose coded bytes stop before is cut.
  bool complete() const { return last_ == Step::Done; }

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  Step last_ = Step::More;
};

}  // namespace larkbox
