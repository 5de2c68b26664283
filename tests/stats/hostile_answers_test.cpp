// Hostile answers as every front end looks them up (the stand-in window and the
// program's own bindings): the official API's answers of hostile_api_answers.h over
// HTTPS through the tests' TLS front, and a statistics answer of the old kind far
// larger than any real one. Each look-up ends in its message or its figures, and no
// request follows a redirect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/presets/test_files.h"
#include "tests/stand_in_program.h"
#include "tests/stats/hostile_api_answers.h"
#include "tests/stats/lookup_test_support.h"

namespace larkbox {
namespace {

using testing::StandInProgram;

class HostileAnswersTest : public ::testing::Test {
 protected:
  const testing::TrustedCaFileGuard trust_{LARKBOX_WEB_TEST_CERT};
};

TEST_F(HostileAnswersTest, ApiAnswersEndInTheirMessageOrFigures) {
  for (const testing::HostileApiCase& hostile : testing::hostileApiCases()) {
    SCOPED_TRACE(hostile.name);
    testing::RawTestServer server(testing::byPath(hostile.routes));
    const testing::TlsFront tls(server.port());
    ASSERT_TRUE(tls.ready()) << testing::kNoTlsFront;
    ProgramConstants constants = testing::linkConstants();
    constants.statsServiceHost = "stats-service.invalid";
    constants.pubgApiHost = "127.0.0.1:" + std::to_string(tls.port());
    constants.settingsFolder = std::string();
    // A data folder of the case's own: no season list is kept from an earlier case.
    const testing::TempFolder data;
    constants.dataFolder = Text(data.path().string());
    StandInProgram program(constants);
    program.session.enteredApiKey = "larkbox-test-key-7f3a";
    ASSERT_TRUE(program.lookUp(testing::kHostileName));
    if (hostile.message.empty()) {
      EXPECT_TRUE(program.window.seen.empty());
      std::vector<std::string> overview = testing::figureCaptions(program.window, kOverviewFigures);
      overview.pop_back();  // the time the answer arrived
      EXPECT_EQ(overview, hostile.overview);
    } else {
      EXPECT_EQ(program.window.seen, std::vector<std::string>{hostile.message});
    }
    for (const std::string& request : server.requests()) {
      EXPECT_NE(testing::requestTarget(request).rfind("/internal", 0), 0U)
          << "a redirect was followed";
    }
  }
}

// The answer is cut at the service's cap, so its figures at the end are never read
// (the whole of it parsed on the window's thread held the window for seconds).
TEST_F(HostileAnswersTest, AHugeServiceAnswerShowsNoFigures) {
  testing::RawTestServer server(testing::byPath(
      {{"/pubgx/ajax2",
        testing::respond(testing::httpResponse(200, "OK", {}, testing::hugeServiceAnswer()))}}));
  ProgramConstants constants = testing::linkConstants();
  constants.statsServiceHost = "127.0.0.1:" + std::to_string(server.port());
  constants.imageNetworkHost = "127.0.0.1:1";
  constants.settingsFolder = std::string();
  StandInProgram program(constants);
  ASSERT_TRUE(program.lookUp(testing::kHostileName));
  EXPECT_EQ(program.window.captionUtf8(ControlId::Rounds), "");
  EXPECT_EQ(program.window.captionUtf8(ControlId::Wins), "");
  EXPECT_TRUE(program.window.seen.empty());
  EXPECT_EQ(server.requests().size(), 1U);
}

}  // namespace
}  // namespace larkbox
