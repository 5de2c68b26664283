// The texts the look-ups build: request URLs, the avatar rule and the avatar URLs.
#include <gtest/gtest.h>

#include "stats/lookups.h"

namespace larkbox {
namespace {

// The expected texts in the tests below spell these hosts and the default hash out again, so a
// value changed here must be changed in those literals too. The service host carries its own port,
// which goes into the request URLs as it stands.
ProgramConstants testConstants() {
  ProgramConstants constants;
  constants.statsServiceHost = "127.0.0.1:8080";
  constants.imageNetworkHost = "img.example.test";
  constants.defaultAvatarHash = "fe/fef49e7fa7e1997310d705b2a6158ff8dc1cdfeb";
  return constants;
}

// Both builders are compared against whole URLs, so a changed order, a dropped parameter or a
// filled-in empty one ("callback=", "_=") fails. An empty name still leaves "nickname=" in its
// place.
TEST(RequestUrl, NameGoesInExactlyAsTyped) {
  struct Row {
    const char* name;
    const char* overview;
    const char* squad;
  };
  const Row rows[] = {
      {"LarkHunter", "http://127.0.0.1:8080/pubgx/ajax2?callback=&nickname=LarkHunter&list=2&_=",
       "http://127.0.0.1:8080/pubgx/ajax2?callback=&nickname=LarkHunter"
       "&region=as&type=squad&season=2017-pre5&_="},
      {"", "http://127.0.0.1:8080/pubgx/ajax2?callback=&nickname=&list=2&_=",
       "http://127.0.0.1:8080/pubgx/ajax2?callback=&nickname="
       "&region=as&type=squad&season=2017-pre5&_="},
      // Not trimmed, not encoded: the blank, "&", "#" and GBK bytes stay as they are.
      {" a b&c#\xD6\xD0 ",
       "http://127.0.0.1:8080/pubgx/ajax2?callback=&nickname= a b&c#\xD6\xD0 &list=2&_=",
       "http://127.0.0.1:8080/pubgx/ajax2?callback=&nickname= a b&c#\xD6\xD0 "
       "&region=as&type=squad&season=2017-pre5&_="},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(overviewRequestUrl(testConstants(), row.name), Text(row.overview));
    EXPECT_EQ(squadRequestUrl(testConstants(), row.name), Text(row.squad));
  }
}

// The cut takes what lies between a start marker, the quoted https folder on the image host with
// escaped slashes, and the end marker .jpg with its closing quote. A missing marker and nothing
// between the markers both give an empty text, so a caller cannot tell them apart.
TEST(AvatarRule, CutsTheEscapedSmallAvatarName) {
  // The raw string keeps each backslash, so a slash here is the two characters of its JSON escape.
  // The opening quote is part of the marker.
  const std::string prefix =
      R"("https:\/\/img.example.test\/steamcommunity\/public\/images\/avatars\/)";
  const std::string hash = R"(3b\/3b7f8d46d541e7a78a3320f5d0c77cdd247659d5)";
  struct Row {
    const char* what;
    std::string response;
    std::string expected;
  };
  // The search for the end begins behind the start marker, so an earlier .jpg does not count.
  // "11\/first" comes back although it is no real avatar name: cutting does not check the form.
  const Row rows[] = {
      {"escaped small avatar", R"({"avatar":)" + prefix + hash + R"(.jpg"})", hash},
      {"first start marker and the first end behind it decide",
       R"({"a":)" + prefix + "11\\/first.jpg\",\"b\":" + prefix + "22\\/second.jpg\"}",
       "11\\/first"},
      {"ASCII case alone does not matter",
       R"({"avatar":"HTTPS:\/\/IMG.example.TEST\/steamcommunity\/public\/images\/avatars\/)" +
           hash + R"(.JPG"})",
       hash},
      {"plain slashes do not match",
       R"({"avatar":"https://img.example.test/steamcommunity/public/images/avatars/3b/x.jpg"})",
       ""},
      {"http does not match",
       R"({"avatar":"http:\/\/img.example.test\/steamcommunity\/public\/images\/avatars\/3b\/x.jpg"})",
       ""},
      {"another host does not match",
       R"({"avatar":"https:\/\/other.test\/steamcommunity\/public\/images\/avatars\/3b\/x.jpg"})",
       ""},
      {"no end marker", R"({"avatar":)" + prefix + hash + R"(.png"})", ""},
      {"end marker only before the start", R"(".jpg" )" + prefix + hash, ""},
      {"empty response", "", ""},
      {"nothing between the markers", prefix + R"(.jpg")", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(cutAvatarHash(row.response, testConstants()), Text(row.expected));
  }
}

// The answer comes over plain HTTP: only a text of the image network's own form is
// ever downloaded or opened; anything else counts as no avatar.
TEST(AvatarRule, OnlyTheRealFormIsUsed) {
  const std::string prefix =
      R"("https:\/\/img.example.test\/steamcommunity\/public\/images\/avatars\/)";
  // Forty hex digits; the rows below shorten or lengthen this to miss the length by one, or swap
  // characters to keep it.
  const std::string hex40 = "3b7f8d46d541e7a78a3320f5d0c77cdd247659d5";
  struct Row {
    const char* what;
    std::string cut;
    bool used;
  };
  // Two rows keep forty characters behind the folder, so a length check alone would pass them:
  // "../" plus 37 digits, and 38 digits plus "?x".
  const Row rows[] = {
      {"escaped slash", "3b\\/" + hex40, true},
      {"plain slash", "3b/" + hex40, true},
      {"upper-case hex", "3B\\/" + std::string(40, 'F'), true},
      {"path climbing", "..\\/..\\/..\\/..\\/evil?x=", false},
      {"climbing with the right length", "3b\\/../" + hex40.substr(3), false},
      {"query", "3b\\/" + hex40.substr(0, 38) + "?x", false},
      {"39 digits", "3b\\/" + hex40.substr(1), false},
      {"41 digits", "3b\\/" + hex40 + "0", false},
      {"one-digit folder", "3\\/" + hex40, false},
      {"non-hex name", "3b\\/" + std::string(40, 'g'), false},
      {"non-hex folder", "zz\\/" + hex40, false},
      {"backslash alone", "3b\\" + hex40, false},
      {"empty", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(isAvatarName(Text(row.cut)), row.used);
    // The text sits between both markers, so cutting finds it again; where a non-empty one is
    // refused, the empty result comes from the form check and not from a missing marker.
    const std::string response = R"({"avatar":)" + prefix + row.cut + R"(.jpg"})";
    // An accepted text comes back unchanged, with its escape and its letter case.
    EXPECT_EQ(checkedAvatarHash(Text(response), testConstants()),
              row.used ? Text(row.cut) : Text());
  }
}

// Follows a hash through two steps: fullAvatarUrl puts it between the folder and "_full.jpg", and
// avatarRequestUrl then turns "\/" into "/". The default hash already has a plain slash.
TEST(AvatarUrl, FullSizeNameAndRequestedPath) {
  const ProgramConstants constants = testConstants();
  EXPECT_EQ(defaultAvatarUrl(constants),
            Text("https://img.example.test/steamcommunity/public/images/avatars/"
                 "fe/fef49e7fa7e1997310d705b2a6158ff8dc1cdfeb_full.jpg"));
  // The cut hash keeps its JSON escape; the request reads it as the path separator.
  const Text url = fullAvatarUrl(constants, "3b\\/3b7f8d46d541e7a78a3320f5d0c77cdd247659d5");
  EXPECT_EQ(url, Text("https://img.example.test/steamcommunity/public/images/avatars/"
                      "3b\\/3b7f8d46d541e7a78a3320f5d0c77cdd247659d5_full.jpg"));
  EXPECT_EQ(avatarRequestUrl(url),
            Text("https://img.example.test/steamcommunity/public/images/avatars/"
                 "3b/3b7f8d46d541e7a78a3320f5d0c77cdd247659d5_full.jpg"));
  // An empty hash still gives a URL, right behind the folder; it is requested all the same.
  EXPECT_EQ(fullAvatarUrl(constants, ""),
            Text("https://img.example.test/steamcommunity/public/images/avatars/_full.jpg"));
}

}  // namespace
}  // namespace larkbox
