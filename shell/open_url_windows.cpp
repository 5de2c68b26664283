// openUrl on Windows: the shell's "open" verb shows the URL in the default browser.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

#include "shell/open_url.h"
#include "text/ascii.h"
#include "text/gbk.h"

namespace larkbox {

namespace {

// The shell puts the URL into the browser's registered command line, usually as "%1"
// and sometimes without quotes. A quote, a blank or a control byte could then end the
// argument and add arguments of the URL's choosing; escaped as %XX they mean the same
// to the web server and cannot.
std::string escapedForCommandLine(const std::string& url) {
  std::string out;
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '"') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// Only http and https URLs are handed over: the shell would run a program or open a
// file for any other text, and every URL the program opens is a web page. The result
// is not examined; the shell reports its own problems.
void openUrl(const Text& url, const std::string& /*opener*/) {
  const std::string& bytes = url.str();
  if (!startsWithIgnoringAsciiCase(bytes, "http://") &&
      !startsWithIgnoringAsciiCase(bytes, "https://"))
    return;
  const std::u16string wide = gbkToUtf16(Text(escapedForCommandLine(bytes)));
  ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(wide.c_str()), nullptr, nullptr,
                SW_SHOWNORMAL);
}

}  // namespace larkbox
