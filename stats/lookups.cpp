#include "stats/lookups.h"

#include <memory>
#include <utility>

#include "stats/figure_rows.h"
#include "stats/match_band.h"
#include "stats/pubg_lookups.h"
#include "text/delimited.h"
#include "web/download.h"
#include "web/web_request.h"

namespace larkbox {

namespace {

constexpr char kServicePath[] = "/pubgx/ajax2";
constexpr char kAvatarFolder[] = "/steamcommunity/public/images/avatars/";
constexpr char kEscapedAvatarFolder[] = "\\/steamcommunity\\/public\\/images\\/avatars\\/";
constexpr char kAvatarEndMarker[] = ".jpg\"";
constexpr char kFullSizeSuffix[] = "_full.jpg";

constexpr int kOverviewPage = 1;
constexpr int kSquadPage = 4;

// The largest answers kept. The statistics answer is about 3 KB and Steam's full-size
// avatar under 40 KB; a body many times larger is no answer of theirs, and cutting it
// keeps its parse and its picture small.
constexpr std::size_t kMaxServiceAnswerBytes = 256 * 1024;
constexpr std::size_t kMaxAvatarBytes = 1024 * 1024;

// A service answer parsed on the worker, into a document of its own, with the figures
// already read from it: the window's thread only takes the document over and writes
// the captions, so no answer holds the window up.
template <std::size_t N>
struct ParsedAnswer final {
  Text response;
  std::unique_ptr<JsonDocument> document;
  Figures<N> figures;
};

// What an overview look-up fetched in the background.
struct OverviewAnswer final {
  ParsedAnswer<kOverviewFigures.size()> parsed;
  Text avatarHash;
  Bytes avatar;
};

// The statistics service is asked with the URL alone: a GET with the request
// routine's default lines. Its answer may only move it elsewhere on the same host and
// port: a redirect must not turn the look-up into a request to any other server (an
// admin page on the player's network, say).
Text askService(const Text& url, CancelToken& token) {
  WebRequest request;
  request.url = url;
  request.redirects = RedirectRule::SameHostAndPort;
  request.maxBodyBytes = kMaxServiceAnswerBytes;
  return webRequestText(std::move(request), &token).body;
}

// The result is not looked at: a failed parse reads as empty figures. A cancelled
// look-up's result is never shown, so its figures are not read.
template <std::size_t N>
ParsedAnswer<N> parseAnswer(Text response, const std::array<FigureRow, N>& rows,
                            const CancelToken& token) {
  ParsedAnswer<N> parsed;
  parsed.response = std::move(response);
  parsed.document = std::make_unique<JsonDocument>();
  parsed.document->parse(parsed.response);
  for (std::size_t i = 0; i < N && !token.cancelled(); ++i) {
    parsed.figures[i] = parsed.document->getText(Text(rows[i].servicePath));
  }
  return parsed;
}

}  // namespace

Text overviewRequestUrl(const ProgramConstants& constants, const Text& name) {
  return concatText({"http://", constants.statsServiceHost, kServicePath,
                     "?callback=&nickname=", name, "&list=2&_="});
}

Text squadRequestUrl(const ProgramConstants& constants, const Text& name) {
  return concatText({"http://", constants.statsServiceHost, kServicePath,
                     "?callback=&nickname=", name, "&region=as&type=squad&season=2017-pre5&_="});
}

Text cutAvatarHash(const Text& response, const ProgramConstants& constants) {
  const Text startMarker =
      concatText({"\"https:\\/\\/", constants.imageNetworkHost, kEscapedAvatarFolder});
  return textBetween(response, startMarker, kAvatarEndMarker);
}

bool isAvatarName(const Text& hash) {
  const std::string_view text = hash.view();
  const auto hexDigits = [](std::string_view digits) {
    for (const char c : digits) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
        return false;
    }
    return true;
  };
  if (text.size() < 3) return false;
  std::size_t slash = 0;
  if (text.substr(2, 2) == "\\/") {
    slash = 2;
  } else if (text.substr(2, 1) == "/") {
    slash = 1;
  } else {
    return false;
  }
  return text.size() == 2 + slash + 40 && hexDigits(text.substr(0, 2)) &&
         hexDigits(text.substr(2 + slash));
}

Text checkedAvatarHash(const Text& response, const ProgramConstants& constants) {
  Text hash = cutAvatarHash(response, constants);
  return isAvatarName(hash) ? hash : Text();
}

Text fullAvatarUrl(const ProgramConstants& constants, const Text& hash) {
  return concatText({"https://", constants.imageNetworkHost, kAvatarFolder, hash, kFullSizeSuffix});
}

Text defaultAvatarUrl(const ProgramConstants& constants) {
  return fullAvatarUrl(constants, constants.defaultAvatarHash);
}

Text avatarRequestUrl(const Text& avatarUrl) { return replaceText(avatarUrl, "\\/", "/"); }

void loadDefaultAvatar(LookUpContext& context) {
  const Text url = avatarRequestUrl(defaultAvatarUrl(context.constants));
  WindowControls& window = context.window;
  context.runner.run<Bytes>(
      Claim::Avatar, ShowsBusy::No,
      [url](CancelToken& token) { return downloadBytes(url, &token, kMaxAvatarBytes); },
      [&window](Bytes& avatar) { window.setPicture(ControlId::Avatar, avatar); });
}

namespace {

// The overview on a statistics service of the old kind.
void lookUpOverviewOnService(LookUpContext& context, const Text& name) {
  const ProgramConstants constants = context.constants;
  context.runner.run<OverviewAnswer>(
      Claim::Figures | Claim::Avatar, ShowsBusy::Yes,
      [constants, name](CancelToken& token) {
        OverviewAnswer answer;
        const Text response = askService(overviewRequestUrl(constants, name), token);
        answer.avatarHash = checkedAvatarHash(response, constants);
        answer.avatar = downloadBytes(avatarRequestUrl(fullAvatarUrl(constants, answer.avatarHash)),
                                      &token, kMaxAvatarBytes);
        answer.parsed = parseAnswer(response, kOverviewFigures, token);
        return answer;
      },
      [&context = context](OverviewAnswer& answer) {
        LookUpSession& session = context.session;
        session.overviewResponse = std::move(answer.parsed.response);
        session.statsDoc.takeOver(*answer.parsed.document);
        session.avatarHash = std::move(answer.avatarHash);
        context.window.setPicture(ControlId::Avatar, answer.avatar);
        context.window.setVisible(ControlId::AvatarLink, true);
        writeFigures(context.window, kOverviewFigures, answer.parsed.figures);
        // The old service has no match list and no current rank.
        context.window.setCaption(ControlId::CurrentRank, Text("-"));
        clearMatchBand(context.window);
      });
}

}  // namespace

Text fullAvatarOfLastOverview(LookUpContext& context) {
  LookUpSession& session = context.session;
  session.avatarHash = checkedAvatarHash(session.overviewResponse, context.constants);
  return avatarRequestUrl(fullAvatarUrl(context.constants, session.avatarHash));
}

namespace {

// The squad record on a statistics service of the old kind; the page is already shown.
void lookUpSquadOnService(LookUpContext& context, const Text& name) {
  const Text url = squadRequestUrl(context.constants, name);
  using SquadAnswer = ParsedAnswer<kSquadFigures.size()>;
  context.runner.run<SquadAnswer>(
      Claim::Figures, ShowsBusy::Yes,
      [url](CancelToken& token) {
        return parseAnswer(askService(url, token), kSquadFigures, token);
      },
      [&context = context](SquadAnswer& answer) {
        context.session.squadResponse = std::move(answer.response);
        context.session.statsDoc.takeOver(*answer.document);
        writeFigures(context.window, kSquadFigures, answer.figures);
      });
}

}  // namespace

void lookUpOverview(LookUpContext& context) {
  // The page the look-up fills, before anything else, as for the squad look-up.
  context.window.setCurrentPage(ControlId::Pages, kOverviewPage);
  const Text name = context.window.content(ControlId::NameBox);
  const std::optional<SourceChoice> source = chooseLookUpSource(context);
  if (!source) return;
  if (source->source == LookUpSource::OfficialApi) {
    lookUpOnPubgApi(context, ApiPage::Overview, name, source->access);
  } else {
    lookUpOverviewOnService(context, name);
  }
}

void lookUpSquad(LookUpContext& context) {
  // The page switches before anything else, so it also switches when the look-up fails
  // or the key dialog is cancelled.
  context.window.setCurrentPage(ControlId::Pages, kSquadPage);
  const Text name = context.window.content(ControlId::NameBox);
  const std::optional<SourceChoice> source = chooseLookUpSource(context);
  if (!source) return;
  if (source->source == LookUpSource::OfficialApi) {
    lookUpOnPubgApi(context, ApiPage::Squad, name, source->access);
  } else {
    lookUpSquadOnService(context, name);
  }
}

}  // namespace larkbox
