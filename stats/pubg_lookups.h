// The look-ups against the game's official statistics API, with the user's own key,
// and the choice between it and a statistics service of the old kind.
//
// Which source a click asks (chooseLookUpSource), decided at every click:
//   - a key is set (entered in this run, else in the settings file): the official API;
//   - else, when the build's statistics host is a real one: that service, exactly as
//     lookups.h describes;
//   - else the key dialog asks for a key; a usable key entered is stored and used, 取消
//     means no look-up and no change.
//
// An API look-up takes the name the click read from "ID" and, on a worker, asks for
// what the LookUpSession does not already hold: the account id of the name, the lifetime
// statistics, the current season (once per run) and the ranked statistics of that
// season (overview only). Account ids and answers are kept for two minutes. Back on
// the window's thread the figures are written (pubg_figures.h), "更新时间" the local
// time at which the lifetime answer arrived. The avatar, its download and "标签EX22"
// are not touched: the API has no Steam avatar.
//
// Every failure is answered in a message box ("信息：", 确定), and leaves the figures
// as they were:
//   - an unknown name (404, or an empty player list): 没有找到这个玩家（名字区分大小写）
//   - a refused key (401): API密钥无效，请重新输入, then the key dialog; a key entered
//     there is stored and the look-up runs again;
//   - the rate limit (429): 查询太频繁，请N秒后再试, N = X-RateLimit-Reset - now in
//     seconds, from 1 to 3600 (60, the limit's window, when the answer names no reset);
//   - no answer, or any other status: 无法连接到数据服务.
// An empty name box asks nothing and answers as for an unknown name.
#pragma once

#include <optional>

#include "stats/api_lookup.h"
#include "stats/lookup_context.h"
#include "stats/pubg_api.h"
#include "text/text.h"

namespace larkbox {

// Whether a statistics host is the build's placeholder rather than a real service: empty,
// or a name under the reserved ".invalid" domain (port and letter case aside).
bool isPlaceholderHost(const Text& host);

enum class LookUpSource { StatisticsService, OfficialApi };

struct SourceChoice final {
  LookUpSource source = LookUpSource::StatisticsService;
  PubgApiAccess access;  // OfficialApi only: the API host, the key and the platform
};

// The source of this click, asking for a key when there is none and no real service;
// nothing when the user cancelled the key dialog. The settings file is read once, here,
// for the key and the platform.
std::optional<SourceChoice> chooseLookUpSource(LookUpContext& context);

// The key dialog: askForSecret with "请输入PUBG官方API密钥（可在 developer.pubg.com 免费申请）".
// A usable key (usableApiKey) is kept for the run and stored in the settings file, and
// returned; an unusable one is answered with "API密钥无效，请重新输入" and the dialog
// comes again; nothing when the user cancels.
std::optional<Text> askForApiKey(LookUpContext& context);

// The look-up of one page for this name on the official API, as access says. The
// squad page must already be shown (lookUpSquad switches first). A refused key asks
// for another and looks the same name up again with it.
void lookUpOnPubgApi(LookUpContext& context, ApiPage page, const Text& name,
                     const PubgApiAccess& access);

}  // namespace larkbox
