// What the tests of the look-ups on the official API share: the API standing in the
// test's process with the one key it accepts, a program's constants pointing at it,
// settings and data in temporary folders of the test's own, and the test's clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/user_settings.h"
#include "tests/presets/test_files.h"
#include "tests/stand_in_program.h"
#include "tests/stats/lookup_test_support.h"
#include "tests/stats/stand_in_services.h"

namespace larkbox::testing {

using Strings = std::vector<std::string>;
using Requests = std::vector<tools::ApiRequest>;

inline constexpr char kKey[] = "larkbox-test-key-7f3a";
// 2026-12-16 13:14:03 UTC: the clock the session reads in these tests.
inline constexpr std::int64_t kNow = 1797426843;

class ApiLookUpFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(api_.ready()) << kNoTlsFront; }

  ProgramConstants constants() const {
    ProgramConstants constants = linkConstants();
    constants.statsServiceHost = "stats-service.invalid";
    constants.pubgApiHost = api_.host();
    constants.imageNetworkHost = "127.0.0.1:1";  // never asked: no test raises the created event
    constants.urlOpener = "true";
    constants.settingsFolder = settingsFolder();
    constants.dataFolder = Text((data_.path() / "data").string());
    return constants;
  }
  std::string settingsFolder() const { return settings_.path().string(); }
  Text storedKey() const { return readPubgSettings(settingsFolder()).apiKey; }
  // A program whose session reads the test's clock.
  void useTestClock(StandInProgram& program) {
    program.session.clock = [this] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(now_));
    };
  }
  // The rate-limited requests' targets, sorted: those of a look-up go out side by side.
  Strings paths() const {
    Strings found;
    for (const tools::ApiRequest& request : api_.requests()) {
      if (!tools::isMatchPath(request.path)) found.push_back(request.target);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  ApiStandIn api_{kKey};
  TempFolder settings_;
  TempFolder data_;
  std::int64_t now_ = kNow;
  const ScopedLimitsForTest limits_{shortLimits()};
  const TrustedCaFileGuard trust_{LARKBOX_WEB_TEST_CERT};
};

}  // namespace larkbox::testing
