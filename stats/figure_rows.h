// The figures the look-ups show, one table for both sources: the label of each figure,
// in the order the labels are written, and where the statistics service of the old
// kind holds it. The official API's figures (pubg_figures.h) come in the same order.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "layout/window_controls.h"
#include "text/text.h"

namespace larkbox {

struct FigureRow final {
  ControlId label;
  std::string_view servicePath;  // in the old service's JSON
};

// The overview page: the API has no "LastUpdated", so the look-up writes the time its
// answer arrived in the last row.
inline constexpr std::array<FigureRow, 7> kOverviewFigures{{
    {ControlId::Rounds, "data.detail.baseInfo.RoundsPlayed"},
    {ControlId::Wins, "data.detail.baseInfo.Wins"},
    {ControlId::Top10s, "data.detail.baseInfo.Top10s"},
    {ControlId::Kills, "data.detail.baseInfo.Kills"},
    {ControlId::BestRank, "data.detail.baseData.best.rank.value"},
    {ControlId::BestRating, "data.detail.baseData.best.rating.value"},
    {ControlId::Updated, "data.detail.LastUpdated"},
}};

inline constexpr std::array<FigureRow, 5> kSquadFigures{{
    {ControlId::SquadRounds, "data.detail.baseInfo.RoundsPlayed"},
    {ControlId::SquadTop10s, "data.detail.baseInfo.Top10s"},
    {ControlId::SquadWins, "data.detail.baseData.best.wins.value"},
    {ControlId::SquadMostKills, "data.detail.baseData.best.maxKills.value"},
    {ControlId::SquadKda, "data.detail.baseInfo.KillDeathRatio"},
}};

// The texts of a table's figures, in its order.
template <std::size_t N>
using Figures = std::array<Text, N>;

// Writes each figure into its row's label, in the table's order.
template <std::size_t N>
void writeFigures(WindowControls& window, const std::array<FigureRow, N>& rows,
                  const Figures<N>& figures) {
  for (std::size_t i = 0; i < N; ++i) window.setCaption(rows[i].label, figures[i]);
}

}  // namespace larkbox
