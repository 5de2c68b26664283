// The player look-ups: the overview and the squad record of the name in the edit box
// "ID", read from the statistics service, and the avatar pictures from the image
// network. The handlers work on the window only through WindowControls and take
// their hosts, CA bundle and URL opener from ProgramConstants.
//
// No handler checks whether a step succeeded and none reports a failure: a failed
// request shows as empty figures, a failed download as an empty picture. Every step
// runs with whatever the step before it produced.
#pragma once

#include <array>
#include <string_view>

#include "stats/program_constants.h"
#include "stats/window_controls.h"
#include "text/text.h"

namespace larkbox {

// The body of the last overview response. Only lookUpOverview replaces it, so after a
// squad look-up it still holds the last overview.
extern Text overviewResponse;
// What the avatar rule cut out of overviewResponse last, e.g. "3c\/3c9e...".
extern Text avatarHash;
// The body of the last squad response.
extern Text squadResponse;

// One figure: where it sits in the service's JSON and which label shows it.
struct FigureRow {
  std::string_view path;
  std::string_view label;  // layout name, UTF-8
};

// In the order in which the labels are written.
inline constexpr std::array<FigureRow, 7> kOverviewFigures{{
    {"data.detail.baseInfo.RoundsPlayed", "场次"},
    {"data.detail.baseInfo.Wins", "吃鸡数"},
    {"data.detail.baseInfo.Top10s", "前十"},
    {"data.detail.baseInfo.Kills", "总击杀"},
    {"data.detail.baseData.best.rank.value", "最高排名"},
    {"data.detail.baseData.best.rating.value", "rank最高"},
    {"data.detail.LastUpdated", "更新时间"},
}};

inline constexpr std::array<FigureRow, 5> kSquadFigures{{
    {"data.detail.baseInfo.RoundsPlayed", "场次1"},
    {"data.detail.baseInfo.Top10s", "sq前十"},
    {"data.detail.baseData.best.wins.value", "sq吃鸡"},
    {"data.detail.baseData.best.maxKills.value", "sq最大击杀"},
    {"data.detail.baseInfo.KillDeathRatio", "sqkda"},
}};

// "http://<statsServiceHost>/pubgx/ajax2?callback=&nickname=<name>&list=2&_=". The
// name goes in exactly as typed: no trimming, no percent-encoding, so "&" in a name
// starts another query key and a blank stays a blank.
Text overviewRequestUrl(const ProgramConstants& constants, const Text& name);
// As above with "&region=as&type=squad&season=2017-pre5&_=" behind the name.
Text squadRequestUrl(const ProgramConstants& constants, const Text& name);

// The avatar rule: the text between the first `"https:\/\/<imageNetworkHost>\/steamcommunity\/public\/images\/avatars\/`
// and the first `.jpg"` behind it, markers matched ignoring ASCII case; empty when
// either marker is missing. The JSON escape "\/" inside the result is kept.
Text cutAvatarHash(const Text& response, const ProgramConstants& constants);

// "https://<imageNetworkHost>/steamcommunity/public/images/avatars/<hash>_full.jpg",
// the hash exactly as given (an empty hash gives "..._full.jpg" right behind the folder).
Text fullAvatarUrl(const ProgramConstants& constants, const Text& hash);
Text defaultAvatarUrl(const ProgramConstants& constants);
// The URL that is actually requested or opened: the JSON escape "\/" read as "/", so
// that the image network is asked for its real path.
Text avatarRequestUrl(const Text& avatarUrl);

// Created event of the window: the default avatar into "图片框EX2", also when the
// download brings nothing.
void loadDefaultAvatar(WindowControls& window, const ProgramConstants& constants);
// Click on "图片框EX2": overview request, parse into statsDoc, avatar, "标签EX22"
// shown, the seven figures. The page of "Tab" is left alone.
void lookUpOverview(WindowControls& window, const ProgramConstants& constants);
// Click on "标签EX22": the full-size avatar of the last overview's player, cut again
// from overviewResponse, handed to the URL opener.
void openFullAvatar(const ProgramConstants& constants);
// Click on "标签EX11": page 4 first, then the squad request and the five figures.
void lookUpSquad(WindowControls& window, const ProgramConstants& constants);

}  // namespace larkbox
