// The baseline of the Windows start-up bench: a plain Win32 window of the program's
// size and style that draws every text the layout shows at start (bench/start_texts.h)
// and the title in the layout's faces and sizes with GDI, and nothing else: no
// pictures, no GDI+, no network or script library.
#include <windows.h>

#include <string>
#include <vector>

#include "bench/start_texts.h"
#include "bench/win/first_paint.h"
#include "layout/layout.h"
#include "win/fonts.h"
#include "win/wide_text.h"

namespace {

using namespace larkbox;

void paintTexts(HWND window) {
  static win::FontSet fonts;
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  const WindowLayout& layout = windowLayout();
  const auto draw = [dc](std::string_view text, HFONT font, const Rect& place) {
    SelectObject(dc, font);
    RECT box{place.left, place.top, place.left + place.width, place.top + place.height};
    const std::wstring wide = win::wideFromUtf8(text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box, DT_WORDBREAK | DT_NOPREFIX);
  };
  draw(layout.title, fonts.font(layout.titleFace, layout.titlePixelSize, Weight::Regular),
       layout.titleText);
  for (const bench::StartText& text : bench::startTexts()) {
    const ControlRow& row = *text.row;
    draw(row.caption, fonts.font(row.face, row.pixelSize, row.weight), text.place);
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    paintTexts(window);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
  larkbox::bench::reportFirstPaint();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &windowProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = L"larkbox.bench.minimal";
  RegisterClassExW(&windowClass);
  const WindowLayout& layout = windowLayout();
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"minimal", WS_POPUP, CW_USEDEFAULT,
                                CW_USEDEFAULT, layout.width, layout.height, nullptr, nullptr,
                                instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
