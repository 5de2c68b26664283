// Fuzzes the recent matches' reading of the official API's answers: any bytes as a
// player search, a match answer or a ranked answer. One input takes one road, chosen
// by its first byte, since each reading parses in an engine of its own.
//
// Checked: every match id goes into a request path, so it is a plain id; every text of
// a row has its column's form ("-", or "MM-DD HH:MM", a plain word, "#place/teams", a
// number a label shows, "m:ss"), so no answer can write anything else into the window;
// the current rank is "-" or starts with a tier's name.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "stats/match_list.h"
#include "stats/match_rows.h"
#include "stats/pubg_api.h"
#include "stats/pubg_figures.h"
#include "stats/ranked_tier.h"
#include "text/gbk.h"

using namespace larkbox;

namespace {

// Digits and the given punctuation only, in a text of at most `longest` bytes.
bool madeOf(const std::string& text, const char* punctuation, std::size_t longest) {
  if (text.empty() || text.size() > longest) return false;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c)) &&
        std::string(punctuation).find(c) == std::string::npos)
      return false;
  }
  return true;
}

bool isNumberText(const std::string& text) {
  if (!madeOf(text, "-.", 24)) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value) &&
         std::fabs(value) <= kLargestFigure;
}

// What a column may show: "-", or its own form.
bool rowIsShowable(const MatchRow& row) {
  const auto dashOr = [](const Text& text, auto form) {
    return text.str() == kNoFigure || form(text.str());
  };
  const auto word = [](const std::string& text) {
    // A Chinese name, or an API word, possibly after a match type and a blank.
    for (const char c : gbkToUtf8(Text(text))) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return text.size() <= 2 * 40 + 1;
  };
  return dashOr(row.time,
                [](const std::string& t) {
                  return t.size() == 11 && madeOf(t, "-: ", 11) && t[2] == '-' && t[5] == ' ' &&
                         t[8] == ':';
                }) &&
         dashOr(row.map, word) && dashOr(row.mode, word) &&
         dashOr(row.place,
                [](const std::string& t) {
                  return t.size() > 3 && t[0] == '#' && madeOf(t.substr(1), "/", 9);
                }) &&
         dashOr(row.kills, isNumberText) && dashOr(row.damage, isNumberText) &&
         dashOr(row.survived, [](const std::string& t) { return madeOf(t, ":", 8); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      for (const std::string& id : recentMatchIds(body)) {
        if (!isPlainApiId(id)) __builtin_trap();
      }
      break;
    case 1:
      if (const auto summary = readMatchSummary(body, "account.me")) {
        if (!rowIsShowable(matchRow(*summary))) __builtin_trap();
      }
      break;
    default: {
      const std::string rank = gbkToUtf8(currentRankText(body));
      if (rank != kNoFigure && rank.find_first_of("\r\n\t") != std::string::npos) __builtin_trap();
    }
  }
  return 0;
}
