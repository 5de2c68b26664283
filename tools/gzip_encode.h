// gzip (RFC 1952) of a body, for the stand-ins that answer "Accept-Encoding: gzip" and
// for the tests' servers. Header-only on zlib, so that the Windows tests' servers use
// it too.
#pragma once

#include <zlib.h>

#include <string>
#include <string_view>

namespace larkbox::tools {

// The bytes as one gzip member; empty only when zlib cannot start.
inline std::string gzipEncoded(std::string_view bytes, int level = Z_BEST_SPEED) {
  z_stream stream{};
  constexpr int kGzipWindowBits = 15 + 16;
  if (deflateInit2(&stream, level, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  std::string coded(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(coded.data());
  stream.avail_out = static_cast<uInt>(coded.size());
  const int result = deflate(&stream, Z_FINISH);
  coded.resize(result == Z_STREAM_END ? stream.total_out : 0);
  deflateEnd(&stream);
  return coded;
}

}  // namespace larkbox::tools
