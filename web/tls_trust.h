// Which certificate authorities HTTPS trusts, for the whole process.
//
// webRequest and downloadBytes both read this setting when they open a
// connection. The program sets it once at start-up from its build constant (empty in
// a release build); tests point it at the throw-away certificate of their local TLS
// server. Peer and host-name verification stay on whatever the setting is.
#pragma once

#include <string>

namespace larkbox {

// A PEM file of trusted CA certificates; the empty path means the system trust store.
void setTrustedCaFile(std::string path);

// The path last set, or the empty path when none was.
std::string trustedCaFile();

}  // namespace larkbox
