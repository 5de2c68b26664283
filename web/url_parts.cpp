#include "web/url_parts.h"

#include "text/delimited.h"

namespace larkbox {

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

  if (port == HostPort::Drop) {
    const int colon = findText(value, ":");
    if (colon != -1) return textLeft(value, colon - 1);
  }
  return value;
}

int urlPort(const Text& url) {
  const Text host = urlHost(url, HostLabels::All, HostPort::Keep);
  const int colon = findTextReverse(host, ":");
  if (colon == -1) return compareText(textLeft(toLower(url), 5), "https") == 0 ? 443 : 80;
  return toInteger(textRight(host, host.length() - colon));
}

Text urlPath(const Text& url) {
  const Text host = urlHost(url);
  const int hostAt = findText(url, host, 1, CaseMode::IgnoreAsciiCase);
  // A host that is not found (-1) makes the slash search start at the first byte.
  const int slashAt = findText(url, "/", hostAt, CaseMode::IgnoreAsciiCase);
  if (slashAt == -1) return "/";
  return textRight(url, url.length() - slashAt + 1);
}

}  // namespace larkbox
