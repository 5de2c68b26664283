#include <algorithm>
#include <array>

#include "layout/layout.h"

namespace larkbox {
namespace {

using enum ControlId;
using enum ControlKind;

constexpr Colour kBlack{0x00, 0x00, 0x00};
constexpr Colour kBlue{0x00, 0x00, 0xFF};
constexpr Colour kFigureOrange{0xFF, 0x80, 0x00};

// The microblog line's caption names the build's microblog address here.
constexpr std::string_view kMicroblogPlaceholder = "{microblogUrl}";

// Short forms for the rows below: a label in 宋体 12 px, a figure in 微软雅黑 18 px
// bold orange showing "0", and a plain picture box.
constexpr ControlRow songLabel(ControlId id, std::string_view name, std::optional<ControlId> parent,
                               int page, Rect rect, Colour colour, std::string_view caption) {
  return {id, name, Label, parent, page, rect, Face::SongTi, 12, Weight::Regular, colour, caption};
}
constexpr ControlRow figure(ControlId id, std::string_view name, std::optional<ControlId> parent,
                            int page, Rect rect) {
  return {id, name, Label, parent, page, rect, Face::YaHei, 18, Weight::Bold, kFigureOrange, "0"};
}
constexpr ControlRow pictureBox(ControlId id, std::string_view name, Rect rect, Picture picture) {
  return {id, name, PictureBox, {}, 0, rect, Face::None, 0, Weight::Regular, kBlack, {}, picture};
}
// The recent matches' seven columns (时间 地图 模式 名次 击杀 伤害 存活): the left edge
// of each in its row. The widest texts: "12-31 23:59", a map's three characters or an
// unknown map's API name, "排位 四排第一人称", "#100/100", kills, damage and "61:05".
constexpr std::array<int, 7> kMatchColumns{0, 80, 144, 304, 376, 432, 496};
// The band of the recent matches within the overview group: x 8 to 592, y 192 to 368,
// nine rows of 19 px (the header and eight matches) in 宋体 12 px; a win in the
// figures' orange.
constexpr int kMatchRowHeight = 19;
constexpr ControlRow matchRow(ControlId id, std::string_view name, int index) {
  return {id,
          name,
          Label,
          OverviewGroup,
          0,
          {8, 192 + index * kMatchRowHeight, 584, kMatchRowHeight},
          Face::SongTi,
          12,
          Weight::Regular,
          kBlack,
          "",
          Picture::None,
          true,
          kMatchColumns,
          index == 0 ? std::optional<Colour>() : std::optional<Colour>(kFigureOrange)};
}
constexpr ControlRow group(ControlId id, std::string_view name, int page, Rect rect,
                           std::string_view title) {
  return {id, name, GroupBox, Pages, page, rect, Face::SongTi, 12, Weight::Regular, kBlack, title};
}

// The table reads as a table: one control per line, columns aligned by hand.
// clang-format off
constexpr std::array kRows = {
    // The window: the power switch, the name box, the avatar and its link, the row of
    // page plates with the squad button over its plate, the tab control, the links.
    pictureBox(PowerSwitch, "图片框EX1", {578, 0, 44, 35}, Picture::PowerSwitch),
    ControlRow{NameBox, "ID", EditBox, {}, 0, {8, 32, 472, 72}, Face::YaHei, 20, Weight::Bold,
               {0xFF, 0x50, 0x80}, "请输入游戏ID点击头像查询..."},
    pictureBox(Avatar, "图片框EX2", {496, 40, 120, 120}, Picture::None),
    ControlRow{AvatarLink, "标签EX22", Label, {}, 0, {528, 160, 88, 16}, Face::SongTi, 12,
               Weight::Regular, {0x00, 0xFF, 0xFF}, "下载头像", Picture::None, false},
    pictureBox(OverviewButton, "战绩总览", {0, 120, 120, 48}, Picture::OverviewPlate),
    pictureBox(SquadPlate, "SQDUO", {120, 120, 120, 48}, Picture::SquadPlate),
    pictureBox(ToolsButton, "SOLO", {240, 120, 120, 48}, Picture::ToolsPlate),
    pictureBox(AboutButton, "DUO", {360, 120, 120, 48}, Picture::AboutPlate),
    songLabel(SquadButton, "标签EX11", {}, 0, {128, 128, 104, 32}, kBlack, ""),
    ControlRow{Pages, "Tab", TabControl, {}, 0, {0, 176, 720, 536}, Face::SongTi, 12,
               Weight::Regular, kBlack},

    // Page 1: the overview figures.
    group(OverviewGroup, "分组框EX1", 1, {8, 8, 600, 528}, "生涯数据(当前赛季)"),
    songLabel(RoundsCaption, "标签EX3", OverviewGroup, 0, {8, 40, 56, 32}, kBlack, "场次："),
    songLabel(WinsCaption, "标签EX4", OverviewGroup, 0, {8, 77, 56, 32}, kBlack, "吃鸡："),
    songLabel(Top10sCaption, "标签EX6", OverviewGroup, 0, {8, 114, 56, 32}, kBlack, "前十："),
    songLabel(KillsCaption, "标签EX1", OverviewGroup, 0, {6, 152, 56, 32}, kBlack, "总击杀："),
    songLabel(BestRankCaption, "标签EX7", OverviewGroup, 0, {320, 32, 72, 32}, kBlack, "最高排名："),
    songLabel(BestRatingCaption, "标签EX8", OverviewGroup, 0, {320, 80, 72, 32}, kBlack, "rank最高："),
    songLabel(UpdatedCaption, "标签EX2", OverviewGroup, 0, {289, 495, 72, 32}, kBlack, "更新时间："),
    songLabel(OverviewNote, "标签EX20", OverviewGroup, 0, {32, 376, 520, 48}, kBlack,
              "仅用作开黑查询ID是否萌新"),
    figure(Wins, "吃鸡数", OverviewGroup, 0, {40, 73, 88, 40}),
    figure(Top10s, "前十", OverviewGroup, 0, {40, 112, 88, 40}),
    figure(Kills, "总击杀", OverviewGroup, 0, {40, 149, 88, 40}),
    figure(BestRank, "最高排名", OverviewGroup, 0, {392, 24, 88, 40}),
    figure(BestRating, "rank最高", OverviewGroup, 0, {392, 72, 88, 40}),
    figure(Updated, "更新时间", OverviewGroup, 0, {360, 488, 232, 40}),
    // On the page itself, over the group's frame.
    figure(Rounds, "场次", Pages, 1, {48, 48, 88, 40}),
    // The current rank under the best rating, wide enough for "铂金 3 (2634)".
    songLabel(CurrentRankCaption, "标签EX25", OverviewGroup, 0, {320, 128, 72, 32}, kBlack, "当前段位："),
    figure(CurrentRank, "当前段位", OverviewGroup, 0, {392, 120, 200, 40}),
    matchRow(MatchHeader, "比赛表头", 0),
    matchRow(MatchRow1,   "比赛1",    1),
    matchRow(MatchRow2,   "比赛2",    2),
    matchRow(MatchRow3,   "比赛3",    3),
    matchRow(MatchRow4,   "比赛4",    4),
    matchRow(MatchRow5,   "比赛5",    5),
    matchRow(MatchRow6,   "比赛6",    6),
    matchRow(MatchRow7,   "比赛7",    7),
    matchRow(MatchRow8,   "比赛8",    8),

    // Page 2: the two presets, the restore button between them, and the advice.
    group(Preset1Group, "分组框EX3", 2, {8, 16, 256, 248}, "方案1(推荐低配)"),
    ControlRow{Preset1Features, "标签EX12", Label, Preset1Group, 0, {16, 32, 224, 176}, Face::YaHei,
               14, Weight::Bold, kBlack,
               "声音省道定位强化\r\n阴影质量降低\r\n图像色彩最佳化\r\nDirectX最佳化Pro\r\n"
               "内存最佳化\r\n降低渲染分辨率"},
    ControlRow{Preset1Install, "按钮EX1", Button, Preset1Group, 0, {184, 216, 64, 24}, Face::SongTi,
               12, Weight::Regular, kBlue, "otmk"},
    // In the gap between the two groups, level with the install buttons and in their
    // looks: puts the player's own files back.
    ControlRow{PresetRestore, "还原", Button, Pages, 2, {268, 232, 48, 24}, Face::SongTi, 12,
               Weight::Regular, kBlue, "还原"},
    group(Preset2Group, "分组框EX4", 2, {320, 16, 256, 248}, "方案2(推荐中配)"),
    ControlRow{Preset2Features, "标签EX18", Label, Preset2Group, 0, {16, 32, 224, 176}, Face::YaHei,
               14, Weight::Bold, kBlack,
               "声音省道定位强化\r\n图像色彩最佳化\r\nDirectX最佳化Pro\r\nCPU/GPU利用率增强\r\n"
               "CPU减轻GPU负荷"},
    ControlRow{Preset2Install, "按钮EX2", Button, Preset2Group, 0, {184, 216, 64, 24}, Face::SongTi,
               12, Weight::Regular, kBlue, "otmk"},
    ControlRow{PresetAdvice, "标签EX19", Label, Pages, 2, {16, 280, 592, 232}, Face::YaHei, 16,
               Weight::Bold, kBlue,
               "这里推荐方案2 我是笔记本1050 用的方案2 稳定70±FPS\r\n\r\n"
               "高配也可以用。  低配的话直接用方案一把\r\n\r\n"
               "不影响游戏数据 不修改内存\r\n\r\n"
               "另外这个优化会默认把所有特效开到最低或最低来保证流畅性\r\n\r\n"
               "配置可以的 可以选择行调整 抗锯齿 纹理  可视距离 其他的对特效影响不大 "
               "毕竟电子竞技不需要视力"},
    // The archive component belongs to the tab control, on no page, and has no form.
    ControlRow{Archive, "ZIP压缩1", NonVisual, Pages, 0, {592, 0, 26, 26}},

    // Page 3: about.
    ControlRow{AboutText, "标签EX16", Label, Pages, 3, {24, 16, 568, 496}, Face::YaHei, 18,
               Weight::Bold, kBlack,
               "一时兴起做的软件 也打发了一下时间\r\n\r\n"
               "用于开黑查ID是否萌新或者像我一样的菜鸡\r\n\r\n"
               "技术不到位 只能做这些 一些没用的数据也懒得加(其实是不会..)\r\n\r\n"
               "一般没什么更新 主要还是侧重优化工具这一块\r\n\r\n"
               "更新不会自动 关注steam个人主页 会有更新情况\r\n\r\n"
               "优化工具不会修改游戏内存/数据不会有任何影响"},
    ControlRow{MicroblogLine, "标签EX17", Label, Pages, 3, {120, 400, 368, 48}, Face::YaHei, 18,
               Weight::Bold, kBlue, "Weibo:{microblogUrl} 谢谢关注"},

    // Page 4: the squad figures.
    group(SquadGroup, "分组框EX2", 4, {8, 8, 608, 528}, "组排"),
    songLabel(SquadRoundsCaption, "标签EX9", SquadGroup, 0, {16, 40, 56, 32}, kBlack, "场次："),
    songLabel(SquadTop10sCaption, "标签EX10", SquadGroup, 0, {16, 88, 56, 32}, kBlack, "前十："),
    songLabel(SquadWinsCaption, "标签EX13", SquadGroup, 0, {16, 136, 56, 32}, kBlack, "吃鸡："),
    songLabel(SquadMostKillsCaption, "标签EX14", SquadGroup, 0, {16, 184, 56, 32}, kBlack,
              "单场最高击杀："),
    songLabel(SquadKdaCaption, "标签EX15", SquadGroup, 0, {16, 232, 56, 32}, kBlack, "KDA："),
    songLabel(SquadHint, "标签EX21", SquadGroup, 0, {104, 368, 392, 80}, kBlack,
              "没出来的话再点击一次SQUAD即可"),
    figure(SquadRounds, "场次1", SquadGroup, 0, {72, 32, 88, 40}),
    figure(SquadTop10s, "sq前十", SquadGroup, 0, {72, 80, 88, 40}),
    figure(SquadWins, "sq吃鸡", SquadGroup, 0, {72, 128, 88, 40}),
    figure(SquadMostKills, "sq最大击杀", SquadGroup, 0, {72, 176, 88, 40}),
    figure(SquadKda, "sqkda", SquadGroup, 0, {72, 224, 88, 40}),

    // The links along the bottom edge.
    songLabel(FeedbackLink, "标签EX23", {}, 0, {3, 720, 104, 16}, {0xFF, 0xFF, 0xFF}, "问题反馈"),
    songLabel(TutorialLink, "标签EX24", {}, 0, {136, 720, 256, 16}, {0xFF, 0x00, 0xFF},
              "reshade色彩锐化插件视频教程"),
    songLabel(ProfileLink, "标签EX5", {}, 0, {416, 714, 199, 24}, kBlue,
              "By:qelbrunix   点击加我steam"),
};
// clang-format on

// Rows by id, built once: the enum's values index it.
const std::array<const ControlRow*, kRows.size()>& rowsById() {
  static const auto index = [] {
    std::array<const ControlRow*, kRows.size()> rows{};
    for (const ControlRow& row : kRows) rows.at(static_cast<std::size_t>(row.id)) = &row;
    return rows;
  }();
  return index;
}

}  // namespace

const WindowLayout& windowLayout() {
  static const WindowLayout layout;
  return layout;
}

std::span<const ControlRow> layoutTable() { return kRows; }

const ControlRow& layoutRow(ControlId id) { return *rowsById().at(static_cast<std::size_t>(id)); }

std::optional<ControlId> controlNamed(std::string_view name) {
  const auto found = std::find_if(kRows.begin(), kRows.end(),
                                  [name](const ControlRow& row) { return row.name == name; });
  if (found == kRows.end()) return std::nullopt;
  return found->id;
}

std::string startCaption(const ControlRow& row, std::string_view microblogUrl) {
  std::string caption(row.caption);
  const std::size_t at = caption.find(kMicroblogPlaceholder);
  if (row.id == MicroblogLine && at != std::string::npos) {
    caption.replace(at, kMicroblogPlaceholder.size(), microblogUrl);
  }
  return caption;
}

bool isClickable(ControlKind kind) {
  return kind == Label || kind == PictureBox || kind == EditBox || kind == Button;
}

}  // namespace larkbox
