// Restores the process-wide CA setting after a test changed it.
#pragma once

#include <string>
#include <utility>

#include "web/tls_trust.h"

namespace larkbox::testing {

class TrustedCaFileGuard final {
 public:
  explicit TrustedCaFileGuard(std::string path) : saved_(trustedCaFile()) {
    setTrustedCaFile(std::move(path));
  }
  ~TrustedCaFileGuard() { setTrustedCaFile(saved_); }
  TrustedCaFileGuard(const TrustedCaFileGuard&) = delete;
  TrustedCaFileGuard& operator=(const TrustedCaFileGuard&) = delete;

 private:
  std::string saved_;
};

}  // namespace larkbox::testing
