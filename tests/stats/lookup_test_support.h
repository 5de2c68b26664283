// What the look-up tests share: constants for the links and the default avatar, short
// exchange limits, and the figures a window shows.
#pragma once

#include <string>
#include <vector>

#include "layout/window_controls.h"
#include "stats/figure_rows.h"
#include "stats/program_constants.h"
#include "text/gbk.h"
#include "web/exchange_limits.h"

namespace larkbox::testing {

inline constexpr char kDefaultAvatar[] = "fe/fef49e7fa7e1997310d705b2a6158ff8dc1cdfeb";

// The build's link targets and default avatar as the tests know them; hosts are the
// test's to set.
inline ProgramConstants linkConstants() {
  ProgramConstants constants;
  constants.defaultAvatarHash = kDefaultAvatar;
  constants.tutorialVideoUrl = "https://video.example.test/video/av170001/";
  constants.feedbackChatUrl = "http://chat.example.test/msgrd?v=3&uin=10001&site=qq&menu=yes";
  constants.profilePageUrl = "http://community.example.test/id/qelbrunix/";
  constants.microblogUrl = "weibo.example.test/qelbrunix";
  return constants;
}

// Limits under which a dead or silent host ends an exchange within seconds.
inline ExchangeLimits shortLimits() {
  ExchangeLimits limits;
  limits.connectSeconds = 2;
  limits.stallSeconds = 2;
  limits.deadlineSeconds = 10;
  return limits;
}

// The figures a window shows for a table's rows, UTF-8.
template <std::size_t N>
std::vector<std::string> figureCaptions(const WindowControls& window,
                                        const std::array<FigureRow, N>& rows) {
  std::vector<std::string> captions;
  for (const FigureRow& row : rows) captions.push_back(gbkToUtf8(window.caption(row.label)));
  return captions;
}

// The overview after a look-up that brought nothing.
inline const std::vector<std::string> kNoFigures(7, "");

}  // namespace larkbox::testing
