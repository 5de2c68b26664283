#include "web/tls_trust.h"

#include <mutex>
#include <utility>

namespace larkbox {

namespace {

// Read by exchanges on worker threads; set by start-up and by tests.
std::mutex& settingLock() {
  static std::mutex lock;
  return lock;
}

std::string& caFileSetting() {
  static std::string path;
  return path;
}

}  // namespace

void setTrustedCaFile(std::string path) {
  const std::lock_guard<std::mutex> guard(settingLock());
  caFileSetting() = std::move(path);
}

std::string trustedCaFile() {
  const std::lock_guard<std::mutex> guard(settingLock());
  return caFileSetting();
}

}  // namespace larkbox
