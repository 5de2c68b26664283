// How a label lays out its caption: the caption's own line breaks (CR LF, or a lone
// CR or LF) end lines, an empty line stays an empty line, and a paragraph wider than
// the label wraps. Lines are set at the line spacing of the layout's Windows faces,
// 1.32 times the pixel size, as the Qt window sets them, so multi-line captions fit
// the boxes the layout gives them whatever the font's own spacing.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace larkbox::win {

// The width in pixels of a run of text in the font the label uses.
using MeasureText = std::function<int(std::wstring_view)>;

// The lines of a caption in a label of this width. A wrapped paragraph breaks after a
// blank or next to a Chinese character (before or after it), at the last such place
// that fits; a run without one that is wider than the label breaks where it no longer
// fits (at least one character a line). Blanks at the end of a wrapped line are not
// shown. A width of 0 or less puts every character on a line of its own.
std::vector<std::wstring> wrapCaption(std::wstring_view caption, int width,
                                      const MeasureText& measure);

// The distance between two baselines for a face of this pixel size.
int lineSpacing(int pixelSize);

// Draws the caption's lines from the top left of the area in the font, colour and
// clip already selected into dc; each line is centred on its line spacing.
void drawCaption(HDC dc, std::wstring_view caption, const RECT& area, int pixelSize);

// Draws a caption of tab-separated cells on one line, each from its column's left
// edge (pixels from the area's left) and cut at the next one, centred in the area's
// height; a cell beyond the last column is not drawn.
void drawCells(HDC dc, std::wstring_view caption, const RECT& area, const std::vector<int>& lefts);

}  // namespace larkbox::win
