// Host, port and path of a URL, cut out with plain text operations.
//
// No URL parser is involved: the results follow from the text rules below, also for
// URLs that are not well formed. Only "http://" and "https://" are known schemes;
// with any other scheme, or none, the text before the first "/" is host and port.
#pragma once

#include "text/text.h"

namespace larkbox {

// Whether urlHost keeps only the last two dot-separated labels of the host.
enum class HostLabels { All, LastTwo };
// Whether urlHost keeps ":port" after the host.
enum class HostPort { Drop, Keep };

// The host in lower case (ASCII letters only). A "/" is appended when the URL does not
// end in one; a URL that starts with "https://" gives what lies between that and the
// next "/"; any other gives what lies between the first "http://" found anywhere
// (or one put in front when there is none) and the next "/". So a host followed by a
// query without a slash keeps the query, and the empty URL gives the empty host.
// LastTwo joins the last-but-one and the last label (a port stays on the last one; a
// single label is kept as it is). Drop cuts at the first ":".
Text urlHost(const Text& url, HostLabels labels = HostLabels::All, HostPort port = HostPort::Drop);

// The number after the last ":" of the host with its port (0 when that is empty or not
// a number); without a ":" 443 when the URL starts with "https" (any case), else 80.
int urlPort(const Text& url);

// From the first "/" at or after the host (found ignoring case) to the end, in the
// URL's own case, query included; "/" when there is no such slash.
Text urlPath(const Text& url);

// Host (no port), port and path of one URL, each exactly as urlHost, urlPort and
// urlPath give them, with the URL cut apart once.
struct UrlParts final {
  Text host;
  int port = 0;
  Text path;
};
UrlParts splitUrl(const Text& url);

}  // namespace larkbox
