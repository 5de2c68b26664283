/*
 * Cracks a URL into the pieces a hop connects with, and combines a Location value with the URL it
 * came from. Both lean on WinINet's own parser and keep no state; failure shows as false or an
 * empty string.
 */
#include "web/wininet_target_windows.h"

#include "text/ascii.h"

namespace larkbox {

// Writes to target only after every check has passed, so a false return leaves it as it was.
bool readHopTarget(const std::string& url, HopTarget& target) {
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  // Non-zero lengths with null pointers: the parts are returned as pointers into url.
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUserNameLength = 1;
  parts.dwPasswordLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
  if (url.empty() || !InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
    return false;
  }
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  if (parts.lpszHostName == nullptr || parts.dwHostNameLength == 0) return false;
  const auto piece = [](const char* at, DWORD length) {
    return at == nullptr ? std::string() : std::string(at, length);
  };
  target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  target.host = asciiLowered(piece(parts.lpszHostName, parts.dwHostNameLength));
  target.port = parts.nPort;
  target.user = piece(parts.lpszUserName, parts.dwUserNameLength);
  target.password = piece(parts.lpszPassword, parts.dwPasswordLength);
  target.object = piece(parts.lpszUrlPath, parts.dwUrlPathLength) +
                  piece(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.object.empty()) target.object = "/";
  return true;
}

std::string resolveLocation(const std::string& base, const std::string& location) {
  std::string combined(base.size() + location.size() + 64, '\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = static_cast<DWORD>(combined.size());
    if (InternetCombineUrlA(base.c_str(), location.c_str(), combined.data(), &size,
                            ICU_NO_ENCODE | ICU_NO_META)) {
      combined.resize(size);
      return combined;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::string();
    // On this error size is the length needed, terminating zero included; on success it leaves the
    // zero out, hence the plain resize above.
    combined.resize(static_cast<std::size_t>(size) + 1);
  }
  return std::string();
}

}  // namespace larkbox
