#include "web/tls_trust.h"

#include <utility>

namespace larkbox {

namespace {

std::string& caFileSetting() {
  static std::string path;
  return path;
}

}  // namespace

void setTrustedCaFile(std::string path) { caFileSetting() = std::move(path); }

const std::string& trustedCaFile() { return caFileSetting(); }

}  // namespace larkbox
