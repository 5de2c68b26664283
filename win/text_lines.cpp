#include "win/text_lines.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace larkbox::win {
namespace {

// The ideographs and the punctuation and kana around them: a line may break on either
// side of one.
bool breaksAround(wchar_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

// How many characters from the start of text fit in width, at least one.
std::size_t fitting(std::wstring_view text, int width, const MeasureText& measure) {
  std::size_t low = 1;
  std::size_t high = text.size();
  if (measure(text) <= width) return text.size();
  // The widest prefix that fits; widths grow with length, so halve the range.
  while (low < high) {
    const std::size_t middle = (low + high + 1) / 2;
    if (measure(text.substr(0, middle)) <= width) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

void wrapParagraph(std::wstring_view paragraph, int width, const MeasureText& measure,
                   std::vector<std::wstring>& lines) {
  while (!paragraph.empty()) {
    const std::size_t fits = fitting(paragraph, width, measure);
    if (fits >= paragraph.size()) {
      lines.emplace_back(paragraph);
      return;
    }
    // The last place within the fitting part where a line may end.
    std::size_t end = 0;
    for (std::size_t at = fits; at > 0; --at) {
      const wchar_t before = paragraph[at - 1];
      const wchar_t after = paragraph[at];
      if (before == L' ' || after == L' ' || breaksAround(before) || breaksAround(after)) {
        end = at;
        break;
      }
    }
    if (end == 0) end = fits;
    std::wstring_view line = paragraph.substr(0, end);
    while (!line.empty() && line.back() == L' ') line.remove_suffix(1);
    lines.emplace_back(line);
    paragraph.remove_prefix(end);
    // The blanks where the line broke are not carried to the next line.
    while (!paragraph.empty() && paragraph.front() == L' ') paragraph.remove_prefix(1);
  }
}

}  // namespace

std::vector<std::wstring> wrapCaption(std::wstring_view caption, int width,
                                      const MeasureText& measure) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  while (start <= caption.size()) {
    std::size_t end = caption.find_first_of(L"\r\n", start);
    if (end == std::wstring_view::npos) end = caption.size();
    const std::wstring_view paragraph = caption.substr(start, end - start);
    if (paragraph.empty()) {
      lines.emplace_back();
    } else {
      wrapParagraph(paragraph, width, measure, lines);
    }
    if (end == caption.size()) break;
    // CR LF is one break.
    start =
        end +
        ((caption[end] == L'\r' && end + 1 < caption.size() && caption[end + 1] == L'\n') ? 2 : 1);
  }
  return lines;
}

int lineSpacing(int pixelSize) { return static_cast<int>(std::ceil(pixelSize * 1.32)); }

void drawCaption(HDC dc, std::wstring_view caption, const RECT& area, int pixelSize) {
  if (caption.empty()) return;
  const MeasureText measure = [dc](std::wstring_view run) {
    SIZE size{};
    GetTextExtentPoint32W(dc, run.data(), static_cast<int>(run.size()), &size);
    return static_cast<int>(size.cx);
  };
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int spacing = lineSpacing(pixelSize);
  const int inLine = (spacing - metrics.tmHeight) / 2;
  int top = area.top;
  for (const std::wstring& line : wrapCaption(caption, area.right - area.left, measure)) {
    if (top >= area.bottom) break;
    if (!line.empty()) {
      ExtTextOutW(dc, area.left, top + inLine, 0, nullptr, line.data(),
                  static_cast<UINT>(line.size()), nullptr);
    }
    top += spacing;
  }
}

void drawCells(HDC dc, std::wstring_view caption, const RECT& area, const std::vector<int>& lefts) {
  std::size_t start = 0;
  for (std::size_t column = 0; column < lefts.size() && start <= caption.size(); ++column) {
    const std::size_t end = std::min(caption.find(L'\t', start), caption.size());
    const std::wstring cell(caption.substr(start, end - start));
    RECT place = area;
    place.left = area.left + lefts[column];
    if (column + 1 < lefts.size()) place.right = area.left + lefts[column + 1];
    DrawTextW(dc, cell.c_str(), static_cast<int>(cell.size()), &place,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    start = end + 1;
  }
}

}  // namespace larkbox::win
