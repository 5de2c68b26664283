// GBK to UTF-8 / UTF-16 and back through iconv. A conversion never fails: bytes that
// are not valid in the source encoding, and characters the target cannot hold, each
// become one "?".
#include "text/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace larkbox {

namespace {

constexpr const char* kUtf16Native =
    (std::endian::native == std::endian::little) ? "UTF-16LE" : "UTF-16BE";

// One iconv descriptor per direction and thread, opened on first use; iconv state is
// not shared between threads.
class Converter final {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in`; at a sequence the conversion refuses, writes `replacement` and
  // skips the bytes `skip` says the bad sequence takes.
  template <typename SkipFn>
  std::string run(std::string_view in, std::string_view replacement, SkipFn skip) {
    std::string out;
    if (in.empty()) return out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    out.resize(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::size_t used = 0;
    while (inLeft > 0) {
      char* outPtr = out.data() + used;
      std::size_t outLeft = out.size() - used;
      const std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      used = out.size() - outLeft;
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ (invalid or unconvertible) or EINVAL (cut off at the end).
      if (out.size() - used < replacement.size()) out.resize(out.size() * 2);
      std::memcpy(out.data() + used, replacement.data(), replacement.size());
      used += replacement.size();
      const std::size_t n = (errno == EINVAL) ? inLeft : std::min(inLeft, skip(inPtr, inLeft));
      inPtr += n;
      inLeft -= n;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state (none for these encodings, but it costs nothing).
    for (;;) {
      char* outPtr = out.data() + used;
      std::size_t outLeft = out.size() - used;
      const std::size_t rc = iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
      used = out.size() - outLeft;
      if (rc == static_cast<std::size_t>(-1) && errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      break;
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

// A bad GBK sequence: skip the one byte, so that an ASCII byte after a broken lead
// byte survives.
std::size_t skipOneByte(const char*, std::size_t) { return 1; }

// A UTF-8 character GBK cannot hold (or a broken sequence): skip the whole character
// when it is well formed, one byte otherwise.
std::size_t skipUtf8(const char* p, std::size_t left) {
  const unsigned char b = static_cast<unsigned char>(p[0]);
  std::size_t n = 1;
  if (b >= 0xC2 && b <= 0xDF)
    n = 2;
  else if (b >= 0xE0 && b <= 0xEF)
    n = 3;
  else if (b >= 0xF0 && b <= 0xF4)
    n = 4;
  if (n > left) return 1;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

// A UTF-16 code unit (or surrogate pair) GBK cannot hold: skip the character.
std::size_t skipUtf16(const char* p, std::size_t left) {
  if (left < 2) return left;
  char16_t unit;
  std::memcpy(&unit, p, 2);
  if (unit >= 0xD800 && unit <= 0xDBFF && left >= 4) {
    char16_t next;
    std::memcpy(&next, p + 2, 2);
    if (next >= 0xDC00 && next <= 0xDFFF) return 4;
  }
  return 2;
}

// Without the GBK converter (a C library without it), ASCII still passes through.
std::string asciiOnly(std::string_view in, std::size_t unit) {
  std::string out;
  for (std::size_t i = 0; i + unit <= in.size(); i += unit) {
    unsigned value = static_cast<unsigned char>(in[i]);
    if (unit == 2) {
      char16_t u;
      std::memcpy(&u, in.data() + i, 2);
      value = u;
    }
    out.push_back(value < 0x80 ? static_cast<char>(value) : '?');
  }
  return out;
}

std::u16string toU16(const std::string& bytes) {
  std::u16string out(bytes.size() / 2, u'\0');
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

std::string fromU16(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

}  // namespace

std::string gbkToUtf8(const Text& text) {
  thread_local Converter converter("UTF-8", "GBK");
  if (!converter.ok()) return asciiOnly(text.view(), 1);
  return converter.run(text.view(), "?", skipOneByte);
}

Text utf8ToGbk(std::string_view utf8) {
  thread_local Converter converter("GBK", "UTF-8");
  if (!converter.ok()) return Text(asciiOnly(utf8, 1));
  return Text(converter.run(utf8, "?", skipUtf8));
}

std::u16string gbkToUtf16(const Text& text) {
  thread_local Converter converter(kUtf16Native, "GBK");
  const std::u16string question = u"?";
  if (!converter.ok()) {
    std::u16string out;
    for (char c : asciiOnly(text.view(), 1)) out.push_back(static_cast<char16_t>(c));
    return out;
  }
  return toU16(converter.run(text.view(), fromU16(question), skipOneByte));
}

Text utf16ToGbk(std::u16string_view utf16) {
  thread_local Converter converter("GBK", kUtf16Native);
  if (!converter.ok()) return Text(asciiOnly(fromU16(utf16), 2));
  return Text(converter.run(fromU16(utf16), "?", skipUtf16));
}

}  // namespace larkbox
