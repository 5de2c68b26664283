#include "stats/lookups.h"

#include "json/json_document.h"
#include "json/stats_doc.h"
#include "stats/download.h"
#include "stats/open_url.h"
#include "text/delimited.h"
#include "web/web_request.h"

namespace larkbox {

Text overviewResponse;
Text avatarHash;
Text squadResponse;

namespace {

constexpr char kServicePath[] = "/pubgx/ajax2";
constexpr char kAvatarFolder[] = "/steamcommunity/public/images/avatars/";
constexpr char kEscapedAvatarFolder[] = "\\/steamcommunity\\/public\\/images\\/avatars\\/";
constexpr char kAvatarEndMarker[] = ".jpg\"";
constexpr char kFullSizeSuffix[] = "_full.jpg";

constexpr std::string_view kAvatarBox = "图片框EX2";
constexpr std::string_view kAvatarLinkLabel = "标签EX22";
constexpr std::string_view kNameBox = "ID";
constexpr std::string_view kPages = "Tab";
constexpr int kSquadPage = 4;

// The document is parsed only when start-up created it; without it every figure reads
// as the empty text, as for a response that is not JSON.
void parseIntoStatsDoc(const Text& response) {
  if (statsDoc != nullptr) statsDoc->parse(response);
}

Text figureText(std::string_view path) {
  if (statsDoc == nullptr) return {};
  return statsDoc->getText(Text(path));
}

template <std::size_t N>
void writeFigures(WindowControls& window, const std::array<FigureRow, N>& figures) {
  for (const FigureRow& row : figures) window.setCaption(row.label, figureText(row.path));
}

void showAvatar(WindowControls& window, const Text& avatarUrl, const ProgramConstants& constants) {
  window.setPicture(kAvatarBox, downloadBytes(avatarRequestUrl(avatarUrl), constants.caFile));
}

}  // namespace

Text overviewRequestUrl(const ProgramConstants& constants, const Text& name) {
  return concatText({"http://", constants.statsServiceHost, kServicePath,
                     "?callback=&nickname=", name, "&list=2&_="});
}

Text squadRequestUrl(const ProgramConstants& constants, const Text& name) {
  return concatText({"http://", constants.statsServiceHost, kServicePath,
                     "?callback=&nickname=", name,
                     "&region=as&type=squad&season=2017-pre5&_="});
}

Text cutAvatarHash(const Text& response, const ProgramConstants& constants) {
  const Text startMarker =
      concatText({"\"https:\\/\\/", constants.imageNetworkHost, kEscapedAvatarFolder});
  return textBetween(response, startMarker, kAvatarEndMarker);
}

Text fullAvatarUrl(const ProgramConstants& constants, const Text& hash) {
  return concatText({"https://", constants.imageNetworkHost, kAvatarFolder, hash, kFullSizeSuffix});
}

Text defaultAvatarUrl(const ProgramConstants& constants) {
  return fullAvatarUrl(constants, constants.defaultAvatarHash);
}

Text avatarRequestUrl(const Text& avatarUrl) {
  return replaceText(avatarUrl, "\\/", "/");
}

void loadDefaultAvatar(WindowControls& window, const ProgramConstants& constants) {
  showAvatar(window, defaultAvatarUrl(constants), constants);
}

void lookUpOverview(WindowControls& window, const ProgramConstants& constants) {
  const Text name = window.content(kNameBox);
  overviewResponse = webRequestText(overviewRequestUrl(constants, name));
  parseIntoStatsDoc(overviewResponse);
  avatarHash = cutAvatarHash(overviewResponse, constants);
  showAvatar(window, fullAvatarUrl(constants, avatarHash), constants);
  window.setVisible(kAvatarLinkLabel, true);
  writeFigures(window, kOverviewFigures);
}

void openFullAvatar(const ProgramConstants& constants) {
  avatarHash = cutAvatarHash(overviewResponse, constants);
  openUrl(avatarRequestUrl(fullAvatarUrl(constants, avatarHash)), constants.urlOpener);
}

void lookUpSquad(WindowControls& window, const ProgramConstants& constants) {
  // The page switches before the request, so it also switches when the request fails.
  window.setCurrentPage(kPages, kSquadPage);
  const Text name = window.content(kNameBox);
  squadResponse = webRequestText(squadRequestUrl(constants, name));
  parseIntoStatsDoc(squadResponse);
  writeFigures(window, kSquadFigures);
}

}  // namespace larkbox
