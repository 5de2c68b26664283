#include "web/request_text.h"

#include "text/ascii.h"
#include "text/delimited.h"
#include "web/cookies.h"
#include "web/web_request.h"

namespace larkbox {

namespace {

Text cutAtLineBreak(const Text& text) {
  const std::size_t end = text.str().find_first_of("\r\n");
  return end == std::string::npos ? text : Text(text.view().substr(0, end));
}

}  // namespace

Text userAgentFor(const Text& headers) {
  const int at = findText(headers, "User-Agent:", std::nullopt, CaseMode::IgnoreAsciiCase);
  if (at == -1) return kDefaultUserAgent;
  Text agent = trimSpaces(textBetween(headers, "User-Agent:", "\r\n"));
  if (agent.empty()) {
    // The line is the last one: its value runs to the end of the text. Reading it from
    // the line itself rather than from the first colon of the whole text keeps the
    // earlier lines out of the agent.
    agent = headerValue(textMid(headers, at, headers.length()));
  }
  return trimSpaces(cutAtLineBreak(agent));
}

Text requestHeaderText(const Text& headers, const Text& url, const Text& cookies) {
  Text text = headers;
  if (findText(text, "Referer:") == -1) {
    text = text.empty() ? concatText({"Referer: ", url}) : concatText({text, "\r\nReferer: ", url});
  }
  if (findText(text, "Accept:") == -1) text = concatText({text, "\r\nAccept: */*"});
  if (findText(text, "Accept-Language:") == -1)
    text = concatText({text, "\r\nAccept-Language: zh-cn"});
  if (findText(text, "Content-Type:") == -1) {
    // Sent with GET requests as well.
    text = concatText({text, "\r\nContent-Type: application/x-www-form-urlencoded"});
  }
  return withCookieLine(text, cookies);
}

Text withCookieLine(const Text& headers, const Text& cookies) {
  // No test for a Cookie line the caller wrote himself: the cookie text always goes.
  if (cookies.empty()) return headers;
  return headers.empty() ? concatText({"Cookie: ", cookies})
                         : concatText({headers, "\r\nCookie: ", cookies});
}

std::string takeUserAgentLine(std::vector<std::string>& lines) {
  for (auto line = lines.begin(); line != lines.end(); ++line) {
    if (!startsWithIgnoringAsciiCase(*line, "User-Agent:")) continue;
    const std::string agent = headerValue(Text(*line)).str();
    lines.erase(line);
    return agent;
  }
  return {};
}

std::vector<std::string> requestHeaderLines(const Text& headerText) {
  std::vector<std::string> lines;
  const std::string_view text = headerText.view();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string requestLinePath(const Text& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.str().size());
  for (const char c : path.view()) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == '#') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

bool isPlainHostName(const Text& host) {
  if (host.empty()) return false;
  for (const char c : host.view()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

Text rawHeadersFromBlock(const std::string& block) {
  // The block must fit with its terminating zero; a zero byte inside it ends it early,
  // as it would in a zero-terminated buffer.
  if (block.empty() || block.size() >= static_cast<std::size_t>(kRawHeaderRoom)) {
    return blankText(kRawHeaderRoom);
  }
  return Text(block);
}

void readResponseHeaders(const Text& rawHeaders, Text& returnedLocation, Text& returnedCookies,
                         Text& cookies) {
  std::string collected;
  const TextArray lines = splitText(rawHeaders, Text("\r\n"));
  for (int i = 1; i <= arraySize(lines); ++i) {
    const Text line = arrayItem(lines, i);
    if (findText(line, "Location:") != -1) returnedLocation = headerValue(line);
    if (findText(line, "Set-Cookie") != -1) {
      // A Set-Cookie line without ";" after its value adds an empty entry: kept as is.
      collected += trimSpaces(textBetween(line, "Set-Cookie:", ";")).str();
      collected += "; ";
    }
  }
  returnedCookies = textLeft(Text(collected), static_cast<int>(collected.size()) - 2);
  if (returnedLocation.empty()) returnedLocation = rawHeaders;
  mergeCookies(cookies, returnedCookies);
}

}  // namespace larkbox
