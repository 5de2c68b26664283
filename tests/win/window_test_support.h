// What the Windows window tests share: running the window's messages until something
// has happened, clicks through the system's own input (SendInput, so the click reaches
// whatever window lies on top at that point), and a watcher that finds the boxes the
// window opens (message boxes, the secret dialog), reads them and answers them from a
// thread of its own while the window's thread sits in the box's modal loop.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace larkbox::win::testing {

// Dispatches the thread's messages until the condition holds; false when it still does
// not hold after the time limit (which only keeps a broken test from hanging).
inline bool pumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (condition()) return true;
    MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  return true;
}

// Dispatches every message already queued, input included.
inline void pumpPending() {
  MSG message{};
  for (int round = 0; round < 3; ++round) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Input the system is still passing on arrives within a moment.
    MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

inline void sendMouse(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

inline void moveTo(HWND window, POINT clientPoint) {
  POINT screen = clientPoint;
  ClientToScreen(window, &screen);
  SetCursorPos(screen.x, screen.y);
}

// A left click at a point of the window's client area, through the system's input.
inline void clickAt(HWND window, POINT clientPoint) {
  moveTo(window, clientPoint);
  sendMouse(MOUSEEVENTF_LEFTDOWN);
  sendMouse(MOUSEEVENTF_LEFTUP);
  pumpPending();
}

// Keys through the system's input, as typed into the window that has the keyboard:
// pressed in order, released in reverse (so {VK_CONTROL, 'A'} is Ctrl+A).
inline void pressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (const WORD key : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *key;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  pumpPending();
}

// Gives a control of a window of this thread the keyboard.
inline void focusOn(HWND window, HWND control) {
  SetForegroundWindow(window);
  SetFocus(control);
  pumpPending();
}

// Points of the title area in the layout's 96-dpi pixels, and what the window answers
// WM_NCHITTEST there: the title area drags the window, except where a control or one
// of the skin's buttons lies.
struct TitleAreaPoint {
  const char* what;
  POINT layoutPixel;
  LRESULT expected;
};
inline constexpr TitleAreaPoint kTitleAreaPoints[] = {
    {"title area", {200, 10}, HTCAPTION},
    {"title area, left edge, last line", {1, 31}, HTCAPTION},
    {"power switch", {600, 10}, HTCLIENT},
    {"the skin's close button", {560, 16}, HTCLIENT},
    {"the skin's minimise button", {536, 16}, HTCLIENT},
    {"below the title area", {200, 32}, HTCLIENT},
};

// The middle of a layout pixel, in the pixel it covers at this factor.
inline POINT pixelAt(double factor, int x, int y) {
  return {static_cast<LONG>(std::floor((x + 0.5) * factor)),
          static_cast<LONG>(std::floor((y + 0.5) * factor))};
}

// What the window answers WM_NCHITTEST at a layout pixel shown at this factor.
inline LRESULT hitTestAt(HWND window, double factor, POINT layoutPixel) {
  POINT screen = pixelAt(factor, layoutPixel.x, layoutPixel.y);
  ClientToScreen(window, &screen);
  return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
}

inline std::wstring textOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return text;
}

inline std::wstring classOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// What a box showed when the watcher found it.
struct SeenBox {
  std::wstring title;
  std::wstring text;                  // the message box's text (control 0xFFFF)
  std::vector<std::wstring> buttons;  // the texts of its push buttons, sorted
  std::optional<int> defaultButton;   // the button drawn as the default one
  HWND owner = nullptr;
  bool ownerWindowEnabled = true;  // the watched window, while the box was open
  HICON icon = nullptr;            // the message box's icon control, if any
  HWND handle = nullptr;
  // Its buttons are those of Common Controls 6, in the system's visual style: they
  // answer BCM_GETIDEALSIZE, which user32's buttons do not know.
  bool commonControls6 = false;
};

enum class BoxAnswer { Ok, Cancel, EscapeKey, ReturnKey, CloseBox };

// Finds the next dialog window titled "信息：" of this process, lets the test look at
// it (and fill it), and answers it.
class BoxWatcher final {
 public:
  using Fill = std::function<void(HWND box)>;

  BoxWatcher(HWND window, BoxAnswer answer, Fill fill = {})
      : window_(window), answer_(answer), fill_(std::move(fill)), thread_([this] { watch(); }) {}
  ~BoxWatcher() {
    if (thread_.joinable()) thread_.join();
  }
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  // Whether the watcher has answered a box (or given up); never blocks.
  bool done() const { return done_; }

  // Waits for the watcher to finish; the box it saw, if any. Only once the box has been
  // answered may the window's thread wait here (done(), or the call that opened the box
  // has returned).
  std::optional<SeenBox> seen() {
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  static HWND findBox() {
    struct Search {
      HWND found = nullptr;
    } search;
    EnumWindows(
        [](HWND candidate, LPARAM parameter) -> BOOL {
          DWORD process = 0;
          GetWindowThreadProcessId(candidate, &process);
          if (process != GetCurrentProcessId() || !IsWindowVisible(candidate)) return TRUE;
          if (classOf(candidate) != L"#32770" || textOf(candidate) != L"信息：") return TRUE;
          reinterpret_cast<Search*>(parameter)->found = candidate;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  static void postKey(HWND box, WPARAM key) {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &gui);
    HWND target = gui.hwndFocus != nullptr ? gui.hwndFocus : box;
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
  }

  void watch() {
    answer();
    done_ = true;
  }

  void answer() {
    HWND box = nullptr;
    for (int attempt = 0; attempt < 1000 && box == nullptr; ++attempt) {
      box = findBox();
      if (box == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (box == nullptr) return;
    SeenBox seen;
    seen.handle = box;
    seen.title = textOf(box);
    seen.text = textOf(GetDlgItem(box, 0xFFFF));
    EnumChildWindows(
        box,
        [](HWND child, LPARAM parameter) -> BOOL {
          if (classOf(child) != L"Button") return TRUE;
          auto* seen = reinterpret_cast<SeenBox*>(parameter);
          seen->buttons.push_back(textOf(child));
          SIZE ideal{};
          seen->commonControls6 =
              SendMessageW(child, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)) != FALSE;
          if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            seen->defaultButton = GetDlgCtrlID(child);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    std::sort(seen.buttons.begin(), seen.buttons.end());
    seen.owner = GetWindow(box, GW_OWNER);
    seen.ownerWindowEnabled = IsWindowEnabled(window_) != FALSE;
    if (HWND icon = GetDlgItem(box, 0x0440))
      seen.icon = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
    if (fill_) fill_(box);
    seen_ = seen;
    switch (answer_) {
      case BoxAnswer::Ok:
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        break;
      case BoxAnswer::Cancel:
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, IDCANCEL)));
        break;
      case BoxAnswer::EscapeKey:
        postKey(box, VK_ESCAPE);
        break;
      case BoxAnswer::ReturnKey:
        postKey(box, VK_RETURN);
        break;
      case BoxAnswer::CloseBox:
        PostMessageW(box, WM_CLOSE, 0, 0);
        break;
    }
  }

  HWND window_;
  BoxAnswer answer_;
  Fill fill_;
  std::optional<SeenBox> seen_;
  std::atomic<bool> done_ = false;
  std::thread thread_;
};

}  // namespace larkbox::win::testing
