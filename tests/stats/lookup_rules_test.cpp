// The texts the look-ups build: request URLs, the avatar rule and the avatar URLs.
#include <gtest/gtest.h>

#include "stats/lookups.h"

namespace larkbox {
namespace {

ProgramConstants testConstants() {
  ProgramConstants constants;
  constants.statsServiceHost = "127.0.0.1:8080";
  constants.imageNetworkHost = "img.example.test";
  constants.defaultAvatarHash = "fe/fef49e7fa7e1997310d705b2a6158ff8dc1cdfeb";
  return constants;
}

TEST(RequestUrl, NameGoesInExactlyAsTyped) {
  struct Row {
    const char* name;
    const char* overview;
    const char* squad;
  };
  const Row rows[] = {
      {"LarkHunter",
       "http://127.0.0.1:8080/pubgx/ajax2?callback=&nickname=LarkHunter&list=2&_=",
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

TEST(AvatarRule, CutsTheEscapedSmallAvatarName) {
  const std::string prefix = R"("https:\/\/img.example.test\/steamcommunity\/public\/images\/avatars\/)";
  const std::string hash = R"(3b\/3b7f8d46d541e7a78a3320f5d0c77cdd247659d5)";
  struct Row {
    const char* what;
    std::string response;
    std::string expected;
  };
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
       R"({"avatar":"https://img.example.test/steamcommunity/public/images/avatars/3b/x.jpg"})", ""},
      {"http does not match",
       R"({"avatar":"http:\/\/img.example.test\/steamcommunity\/public\/images\/avatars\/3b\/x.jpg"})",
       ""},
      {"another host does not match",
       R"({"avatar":"https:\/\/other.test\/steamcommunity\/public\/images\/avatars\/3b\/x.jpg"})", ""},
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
