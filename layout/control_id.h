// Every control of the window by a typed name. Handlers and front ends address
// controls only through these, so a misspelt control does not compile; the layout
// name each one carries (Chinese ones included) is in the layout table.
//
// The C++ names say what a control is for; the layout names are those the window was
// designed with ("SQDUO" is the squad plate, "标签EX11" the squad button over it).
#pragma once

namespace larkbox {

enum class ControlId {
  // On the window itself.
  PowerSwitch,     // 图片框EX1
  NameBox,         // ID
  Avatar,          // 图片框EX2
  AvatarLink,      // 标签EX22
  OverviewButton,  // 战绩总览
  SquadPlate,      // SQDUO
  SquadButton,     // 标签EX11
  ToolsButton,     // SOLO
  AboutButton,     // DUO
  Pages,           // Tab
  FeedbackLink,    // 标签EX23
  TutorialLink,    // 标签EX24
  ProfileLink,     // 标签EX5

  // Page 1, the overview.
  OverviewGroup,       // 分组框EX1
  RoundsCaption,       // 标签EX3
  WinsCaption,         // 标签EX4
  Top10sCaption,       // 标签EX6
  KillsCaption,        // 标签EX1
  BestRankCaption,     // 标签EX7
  BestRatingCaption,   // 标签EX8
  UpdatedCaption,      // 标签EX2
  OverviewNote,        // 标签EX20
  Wins,                // 吃鸡数
  Top10s,              // 前十
  Kills,               // 总击杀
  BestRank,            // 最高排名
  BestRating,          // rank最高
  Updated,             // 更新时间
  Rounds,              // 场次 (on the page, over the group's frame)
  CurrentRankCaption,  // 标签EX25
  CurrentRank,         // 当前段位
  // The recent matches: a header row and eight match rows, between the figures and
  // the note.
  MatchHeader,  // 比赛表头
  MatchRow1,    // 比赛1
  MatchRow2,    // 比赛2
  MatchRow3,    // 比赛3
  MatchRow4,    // 比赛4
  MatchRow5,    // 比赛5
  MatchRow6,    // 比赛6
  MatchRow7,    // 比赛7
  MatchRow8,    // 比赛8

  // Page 2, the tools.
  Preset1Group,     // 分组框EX3
  Preset1Features,  // 标签EX12
  Preset1Install,   // 按钮EX1
  PresetRestore,    // 还原, between the two groups: puts back the files before the first preset
  Preset2Group,     // 分组框EX4
  Preset2Features,  // 标签EX18
  Preset2Install,   // 按钮EX2
  PresetAdvice,     // 标签EX19
  Archive,          // ZIP压缩1, non-visual, on Tab without a page

  // Page 3, about.
  AboutText,      // 标签EX16
  MicroblogLine,  // 标签EX17

  // Page 4, the squad figures.
  SquadGroup,             // 分组框EX2
  SquadRoundsCaption,     // 标签EX9
  SquadTop10sCaption,     // 标签EX10
  SquadWinsCaption,       // 标签EX13
  SquadMostKillsCaption,  // 标签EX14
  SquadKdaCaption,        // 标签EX15
  SquadHint,              // 标签EX21
  SquadRounds,            // 场次1
  SquadTop10s,            // sq前十
  SquadWins,              // sq吃鸡
  SquadMostKills,         // sq最大击杀
  SquadKda,               // sqkda
};

}  // namespace larkbox
