// The recent matches as the overview page shows them: the header row and up to eight
// match rows in the band between the figures and the note (layout_table.cpp), each a
// label whose tab-separated cells the window sets in the layout's columns.
#pragma once

#include <array>
#include <vector>

#include "layout/window_controls.h"
#include "stats/match_list.h"
#include "stats/match_rows.h"

namespace larkbox {

// The match rows, newest first.
inline constexpr std::array<ControlId, kListedMatches> kMatchRowLabels{
    ControlId::MatchRow1, ControlId::MatchRow2, ControlId::MatchRow3, ControlId::MatchRow4,
    ControlId::MatchRow5, ControlId::MatchRow6, ControlId::MatchRow7, ControlId::MatchRow8};

// A row's caption: its seven texts joined by tabs, in the order of the columns.
Text matchRowCaption(const MatchRow& row);

// The band empty: no header, no rows (a look-up of the old service, or before a list).
void clearMatchBand(WindowControls& window);

// The header and the rows (at most kListedMatches, the rest left out), a win in the
// emphasis colour. No rows (every match failed to arrive): the band stays empty.
void showMatchBand(WindowControls& window, const std::vector<MatchRow>& rows);

// The player has played no match in 14 days: the one line kNoRecentMatchesText.
void showNoRecentMatches(WindowControls& window);

}  // namespace larkbox
