// HTTPS trust in a PEM bundle of our own on Windows (web/tls_trust.h), for the WinINet
// transfer.
//
// The system's certificate functions only trust the system store. When a bundle is set,
// WinINet is told to let an unknown root pass (SECURITY_FLAG_IGNORE_UNKNOWN_CA; its
// host-name and date checks stay on), and this class then decides about the server's
// chain: it is rebuilt from the server's certificate with the bundle as extra store,
// must end in a root that is one of the bundle's certificates, and must pass the SSL
// policy for the host name (name, dates, usage), with only the unknown-root finding
// waived, since that root is the bundle's.
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <memory>
#include <string>

namespace larkbox {

class BundleTrust final {
 public:
  // Reads every "-----BEGIN CERTIFICATE-----" block of the PEM file. A file that cannot
  // be read, or that holds no certificate, gives a bundle that trusts nothing.
  explicit BundleTrust(const std::string& pemPath);
  ~BundleTrust();
  BundleTrust(const BundleTrust&) = delete;
  BundleTrust& operator=(const BundleTrust&) = delete;

  bool empty() const { return certificates_ == 0; }

  // Whether the chain WinINet built for the server (leaf first) leads to a bundle root
  // and names `host` (the host part of the URL: a name or an IP address).
  bool trusts(PCCERT_CHAIN_CONTEXT serverChain, const std::wstring& host) const;

 private:
  HCERTSTORE store_ = nullptr;
  int certificates_ = 0;
};

}  // namespace larkbox
