/*
 * Fills the match labels of the overview page. Both show functions clear the band first, so rows
 * of an earlier, longer list do not linger.
 */
#include "stats/match_band.h"

#include <string>

#include "text/gbk.h"

namespace larkbox {

Text matchRowCaption(const MatchRow& row) {
  // An empty text still keeps its tab, so the cells behind it stay in their columns.
  return concatText({row.time, "\t", row.map, "\t", row.mode, "\t", row.place, "\t", row.kills,
                     "\t", row.damage, "\t", row.survived});
}

void clearMatchBand(WindowControls& window) {
  window.setCaption(ControlId::MatchHeader, Text());
  for (const ControlId label : kMatchRowLabels) {
    window.setCaption(label, Text());
    // Reset apart from the caption: otherwise an earlier win's emphasis would stay on the line
    // showNoRecentMatches writes.
    window.setEmphasised(label, false);
  }
}

void showMatchBand(WindowControls& window, const std::vector<MatchRow>& rows) {
  clearMatchBand(window);
  if (rows.empty()) return;
  std::string header;
  for (const std::string_view caption : kMatchColumnCaptions) {
    if (!header.empty()) header += '\t';
    header += caption;
  }
  window.setCaption(ControlId::MatchHeader, utf8ToGbk(header));
  for (std::size_t i = 0; i < rows.size() && i < kMatchRowLabels.size(); ++i) {
    window.setCaption(kMatchRowLabels[i], matchRowCaption(rows[i]));
    window.setEmphasised(kMatchRowLabels[i], rows[i].win);
  }
}

void showNoRecentMatches(WindowControls& window) {
  clearMatchBand(window);
  window.setCaption(kMatchRowLabels.front(), utf8ToGbk(kNoRecentMatchesText));
}

}  // namespace larkbox
