// The layout table's own invariants: one row per control id, unique names, parents
// before children and of a kind that holds controls, children inside their parent,
// and the looks each kind needs. The front ends' tests check that each window shows
// exactly this table.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "layout/layout.h"

namespace larkbox {
namespace {

// The area a row's rectangle is measured in.
Rect parentArea(const ControlRow& row) {
  if (!row.parent) return {0, 0, windowLayout().width, windowLayout().height};
  return layoutRow(*row.parent).rect;
}

TEST(LayoutTable, EveryIdHasExactlyOneRowAndEveryNameIsUnique) {
  std::set<int> ids;
  std::set<std::string_view> names;
  for (const ControlRow& row : layoutTable()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_TRUE(ids.insert(static_cast<int>(row.id)).second);
    EXPECT_TRUE(names.insert(row.name).second);
    EXPECT_EQ(&layoutRow(row.id), &row);
    EXPECT_EQ(controlNamed(row.name), row.id);
  }
  // The ids are the enum's values 0 .. n-1, so none is without a row.
  EXPECT_EQ(ids.size(), layoutTable().size());
  EXPECT_EQ(*ids.rbegin(), static_cast<int>(layoutTable().size()) - 1);
  EXPECT_EQ(controlNamed("no such control"), std::nullopt);
}

TEST(LayoutTable, ParentsComeFirstAndHoldTheirChildren) {
  std::set<ControlId> seen;
  for (const ControlRow& row : layoutTable()) {
    SCOPED_TRACE(std::string(row.name));
    if (row.parent) {
      EXPECT_TRUE(seen.count(*row.parent)) << "parent after child";
      const ControlKind parentKind = layoutRow(*row.parent).kind;
      EXPECT_TRUE(parentKind == ControlKind::GroupBox || parentKind == ControlKind::TabControl);
      if (parentKind == ControlKind::TabControl) {
        // On a page, except the non-visual component, which has none.
        EXPECT_EQ(row.page == 0, row.kind == ControlKind::NonVisual);
        EXPECT_LE(row.page, windowLayout().pageCount);
      } else {
        EXPECT_EQ(row.page, 0);
      }
    } else {
      EXPECT_EQ(row.page, 0);
    }
    // Inside the parent's area. Two controls reach past the window's right edge and
    // are clipped by it: the 720-wide tab control, and the power switch by one pixel.
    const Rect area = parentArea(row);
    const bool clipped = row.id == ControlId::Pages || row.id == ControlId::PowerSwitch;
    EXPECT_GE(row.rect.left, 0);
    EXPECT_GE(row.rect.top, 0);
    EXPECT_GT(row.rect.width, 0);
    EXPECT_GT(row.rect.height, 0);
    if (!clipped) {
      EXPECT_LE(row.rect.left + row.rect.width, area.width);
      EXPECT_LE(row.rect.top + row.rect.height, area.height);
    }
    seen.insert(row.id);
  }
}

TEST(LayoutTable, EachKindHasTheLooksItNeeds) {
  for (const ControlRow& row : layoutTable()) {
    SCOPED_TRACE(std::string(row.name));
    const bool showsText =
        row.kind != ControlKind::PictureBox && row.kind != ControlKind::NonVisual;
    EXPECT_EQ(row.face != Face::None, showsText);
    if (showsText) {
      EXPECT_GE(row.pixelSize, 12);
    }
    // Only picture boxes carry pictures; every page plate and the power switch has one.
    if (row.kind != ControlKind::PictureBox) {
      EXPECT_EQ(row.picture, Picture::None);
    }
    if (!row.caption.empty()) {
      EXPECT_TRUE(row.kind != ControlKind::PictureBox && row.kind != ControlKind::NonVisual);
      // Line breaks are CR LF only.
      for (std::size_t at = row.caption.find('\n'); at != std::string_view::npos;
           at = row.caption.find('\n', at + 1)) {
        EXPECT_TRUE(at > 0 && row.caption[at - 1] == '\r');
      }
    }
  }
  EXPECT_EQ(layoutRow(ControlId::PowerSwitch).picture, Picture::PowerSwitch);
  EXPECT_EQ(layoutRow(ControlId::Avatar).picture, Picture::None);  // filled at start-up
}

// The figure labels the look-ups fill all start at "0" in the same orange bold face.
TEST(LayoutTable, FigureLabelsStartAtZero) {
  for (const ControlId id :
       {ControlId::Rounds, ControlId::Wins, ControlId::Top10s, ControlId::Kills,
        ControlId::BestRank, ControlId::BestRating, ControlId::Updated, ControlId::CurrentRank,
        ControlId::SquadRounds, ControlId::SquadTop10s, ControlId::SquadWins,
        ControlId::SquadMostKills, ControlId::SquadKda}) {
    const ControlRow& row = layoutRow(id);
    SCOPED_TRACE(std::string(row.name));
    EXPECT_EQ(row.caption, "0");
    EXPECT_EQ(row.face, Face::YaHei);
    EXPECT_EQ(row.pixelSize, 18);
    EXPECT_EQ(row.weight, Weight::Bold);
    EXPECT_EQ(row.colour, (Colour{0xFF, 0x80, 0x00}));
  }
}

TEST(LayoutTable, StartCaptions) {
  EXPECT_EQ(startCaption(layoutRow(ControlId::MicroblogLine), "weibo.example/larkbox"),
            "Weibo:weibo.example/larkbox 谢谢关注");
  EXPECT_EQ(startCaption(layoutRow(ControlId::NameBox), "ignored"), "请输入游戏ID点击头像查询...");
  // Only the microblog line takes the address; a brace elsewhere stays as it is.
  EXPECT_EQ(startCaption(layoutRow(ControlId::SquadHint), "x"), "没出来的话再点击一次SQUAD即可");
}

// The current rank and the recent matches' rows fit beside the overview's controls
// without touching any: the rank under "rank最高：", the rows in the band between the
// figures and the note (group x 8 to 592, y 192 to 368), their columns inside them.
TEST(LayoutTable, TheRecentMatchesAndTheCurrentRankTouchNothingElse) {
  const std::set<ControlId> added{
      ControlId::CurrentRankCaption, ControlId::CurrentRank, ControlId::MatchHeader,
      ControlId::MatchRow1,          ControlId::MatchRow2,   ControlId::MatchRow3,
      ControlId::MatchRow4,          ControlId::MatchRow5,   ControlId::MatchRow6,
      ControlId::MatchRow7,          ControlId::MatchRow8};
  const auto apart = [](const Rect& a, const Rect& b) {
    return a.left + a.width <= b.left || b.left + b.width <= a.left || a.top + a.height <= b.top ||
           b.top + b.height <= a.top;
  };
  for (const ControlId id : added) {
    const ControlRow& row = layoutRow(id);
    SCOPED_TRACE(std::string(row.name));
    EXPECT_EQ(row.parent, ControlId::OverviewGroup);
    for (const ControlRow& other : layoutTable()) {
      if (other.id != id && other.parent == ControlId::OverviewGroup) {
        EXPECT_TRUE(apart(row.rect, other.rect)) << std::string(other.name);
      }
    }
    if (id == ControlId::CurrentRankCaption || id == ControlId::CurrentRank) continue;
    EXPECT_GE(row.rect.left, 8);
    EXPECT_GE(row.rect.top, 192);
    EXPECT_LE(row.rect.left + row.rect.width, 592);
    EXPECT_LE(row.rect.top + row.rect.height, 368);
    EXPECT_EQ(row.face, Face::SongTi);
    EXPECT_EQ(row.pixelSize, 12);
    EXPECT_EQ(row.colour, (Colour{0, 0, 0}));
    ASSERT_EQ(row.columns.size(), 7U);
    EXPECT_TRUE(std::is_sorted(row.columns.begin(), row.columns.end()));
    EXPECT_LT(row.columns.back(), row.rect.width);
    // A won match in the figures' orange; the header is never emphasised.
    EXPECT_EQ(row.emphasisColour, id == ControlId::MatchHeader
                                      ? std::nullopt
                                      : std::optional<Colour>(Colour{0xFF, 0x80, 0x00}));
  }
  const Rect rank = layoutRow(ControlId::CurrentRank).rect;
  EXPECT_GT(rank.top, layoutRow(ControlId::BestRating).rect.top);
  // Nothing else has columns or emphasis.
  for (const ControlRow& row : layoutTable()) {
    if (!added.contains(row.id)) {
      EXPECT_TRUE(row.columns.empty()) << std::string(row.name);
      EXPECT_FALSE(row.emphasisColour) << std::string(row.name);
    }
  }
}

// Pinned: the squad button lies over the middle of the squad plate and after it, so a
// click there reaches the button, and the plate's rim stays the plate's.
TEST(LayoutTable, SquadButtonLiesOverThePlate) {
  const ControlRow& plate = layoutRow(ControlId::SquadPlate);
  const ControlRow& button = layoutRow(ControlId::SquadButton);
  EXPECT_EQ(button.rect, (Rect{128, 128, 104, 32}));
  EXPECT_GT(button.rect.left, plate.rect.left);
  EXPECT_LT(button.rect.left + button.rect.width, plate.rect.left + plate.rect.width);
  EXPECT_GT(&button, &plate);
  EXPECT_EQ(button.caption, "");
}

// The restore button sits in the gap between the two preset groups on the tools page,
// clear of both, level with the install buttons and in their looks; its row comes
// between the groups' rows, so both front ends build it in that order.
TEST(LayoutTable, RestoreButtonSitsBetweenThePresetGroups) {
  const ControlRow& restore = layoutRow(ControlId::PresetRestore);
  const ControlRow& left = layoutRow(ControlId::Preset1Group);
  const ControlRow& right = layoutRow(ControlId::Preset2Group);
  const ControlRow& install = layoutRow(ControlId::Preset1Install);
  EXPECT_EQ(restore.name, "还原");
  EXPECT_EQ(restore.caption, "还原");
  EXPECT_EQ(restore.parent, ControlId::Pages);
  EXPECT_EQ(restore.page, left.page);
  EXPECT_EQ(restore.rect, (Rect{268, 232, 48, 24}));
  EXPECT_GE(restore.rect.left, left.rect.left + left.rect.width);
  EXPECT_LE(restore.rect.left + restore.rect.width, right.rect.left);
  EXPECT_EQ(restore.rect.top, left.rect.top + install.rect.top);
  EXPECT_EQ(restore.rect.height, install.rect.height);
  EXPECT_EQ(restore.kind, install.kind);
  EXPECT_EQ(restore.face, install.face);
  EXPECT_EQ(restore.pixelSize, install.pixelSize);
  EXPECT_EQ(restore.weight, install.weight);
  EXPECT_EQ(restore.colour, install.colour);
  EXPECT_LT(&left, &restore);
  EXPECT_LT(&restore, &right);
}

}  // namespace
}  // namespace larkbox
