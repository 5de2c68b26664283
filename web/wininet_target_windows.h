// URLs as the WinINet transfer reads them: the target of a hop, and where a Location
// points from it.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <string>

namespace larkbox {

// Scheme, host, port, credentials and object name of an absolute http or https URL.
struct HopTarget final {
  bool secure = false;
  std::string host;  // lower case
  INTERNET_PORT port = 0;
  std::string user;
  std::string password;
  std::string object;  // path and query; "/" when the URL has none
};

// False for anything but an absolute http or https URL with a host.
bool readHopTarget(const std::string& url, HopTarget& target);

// The absolute URL a Location value names, relative to the current one; empty when
// WinINet cannot combine them.
std::string resolveLocation(const std::string& base, const std::string& location);

}  // namespace larkbox
