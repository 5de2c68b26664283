#include "web/url_parts.h"

#include "text/delimited.h"

namespace larkbox {

namespace {

// The host without its port: the text before the first ":".
Text dropPort(const Text& hostWithPort) {
  const int colon = findText(hostWithPort, ":");
  return colon == -1 ? hostWithPort : textLeft(hostWithPort, colon - 1);
}

int portOf(const Text& url, const Text& hostWithPort) {
  const int colon = findTextReverse(hostWithPort, ":");
  if (colon == -1) return compareText(textLeft(toLower(url), 5), "https") == 0 ? 443 : 80;
  return toInteger(textRight(hostWithPort, hostWithPort.length() - colon));
}

Text pathOf(const Text& url, const Text& host) {
  const int hostAt = findText(url, host, 1, CaseMode::IgnoreAsciiCase);
  // A host that is not found (-1) makes the slash search start at the first byte.
  const int slashAt = findText(url, "/", hostAt, CaseMode::IgnoreAsciiCase);
  if (slashAt == -1) return "/";
  return textRight(url, url.length() - slashAt + 1);
}

}  // namespace

Text urlHost(const Text& url, HostLabels labels, HostPort port) {
  Text value = toLower(url);
  if (value.empty() || value.at(value.str().size() - 1) != '/') value = concatText({value, "/"});

  if (compareText(textLeft(value, 8), "https://") == 0) {
    value = textBetween(value, "https://", "/");
  } else {
    // The host follows the first "http://" anywhere in the text, not only at its start.
    if (findText(value, "http://") == -1) value = concatText({"http://", value});
    value = textBetween(value, "http://", "/");
  }

  if (labels == HostLabels::LastTwo) {
    const TextArray parts = splitText(value, Text("."));
    const int count = arraySize(parts);
    if (count > 1) value = concatText({arrayItem(parts, count - 1), ".", arrayItem(parts, count)});
  }

  return port == HostPort::Drop ? dropPort(value) : value;
}

int urlPort(const Text& url) { return portOf(url, urlHost(url, HostLabels::All, HostPort::Keep)); }

Text urlPath(const Text& url) { return pathOf(url, urlHost(url)); }

UrlParts splitUrl(const Text& url) {
  const Text hostWithPort = urlHost(url, HostLabels::All, HostPort::Keep);
  UrlParts parts;
  parts.host = dropPort(hostWithPort);
  parts.port = portOf(url, hostWithPort);
  parts.path = pathOf(url, parts.host);
  return parts;
}

}  // namespace larkbox
