#include "win/message_boxes.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "win/common_controls.h"

namespace larkbox::win {
namespace {

constexpr wchar_t kTitle[] = L"信息：";
constexpr WORD kChineseSimplified = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

// Builds an in-memory dialog template (DLGTEMPLATE and its items, with the alignment
// Windows wants), so the dialog needs no resource script in every program that shows it.
class DialogTemplate final {
 public:
  DialogTemplate(DWORD style, short width, short height, const wchar_t* title, short fontPoints,
                 const wchar_t* font) {
    DLGTEMPLATE head{};
    head.style = style | DS_SETFONT;
    head.cx = width;
    head.cy = height;
    append(&head, sizeof head);
    word(0);  // no menu
    word(0);  // the standard dialog class
    text(title);
    word(static_cast<WORD>(fontPoints));
    text(font);
  }

  // One control of a predefined class: 0x0080 button, 0x0081 edit, 0x0082 static.
  void add(WORD classAtom, DWORD style, short x, short y, short width, short height, WORD id,
           const wchar_t* caption) {
    align(4);
    DLGITEMTEMPLATE item{};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = width;
    item.cy = height;
    item.id = id;
    append(&item, sizeof item);
    word(0xFFFF);
    word(classAtom);
    text(caption);
    word(0);  // no creation data
    ++count_;
    reinterpret_cast<DLGTEMPLATE*>(bytes_.data())->cdit = count_;
  }

  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

 private:
  void append(const void* data, std::size_t size) {
    const auto* from = static_cast<const std::byte*>(data);
    bytes_.insert(bytes_.end(), from, from + size);
  }
  void word(WORD value) { append(&value, sizeof value); }
  void text(const wchar_t* value) { append(value, (std::wcslen(value) + 1) * sizeof(wchar_t)); }
  void align(std::size_t to) {
    while (bytes_.size() % to != 0) bytes_.push_back(std::byte{0});
  }

  // DWORD-aligned storage: the template must start on a DWORD boundary.
  std::vector<std::byte> bytes_;
  WORD count_ = 0;
};

struct SecretRequest {
  const std::wstring* prompt = nullptr;
  std::optional<std::wstring> entered;
};

// Puts a dialog over the middle of its owner window, inside the work area of the
// owner's monitor.
void centreOverOwner(HWND dialog) {
  HWND owner = GetWindow(dialog, GW_OWNER);
  RECT over{};
  RECT box{};
  if (owner == nullptr || !GetWindowRect(owner, &over) || !GetWindowRect(dialog, &box)) return;
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  int left = (over.left + over.right - width) / 2;
  int top = (over.top + over.bottom - height) / 2;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    left =
        std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - width));
    top =
        std::max(static_cast<int>(work.top), std::min(top, static_cast<int>(work.bottom) - height));
  }
  SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK secretProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const auto* request = reinterpret_cast<SecretRequest*>(lParam);
      SetDlgItemTextW(dialog, kSecretPromptId, request->prompt->c_str());
      // The mask Common Controls 6 shows on Windows, whatever the edit control's own.
      SendDlgItemMessageW(dialog, kSecretFieldId, EM_SETPASSWORDCHAR, kSecretMask, 0);
      centreOverOwner(dialog);
      SetFocus(GetDlgItem(dialog, kSecretFieldId));
      return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
      auto* request = reinterpret_cast<SecretRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
      const WORD id = LOWORD(wParam);
      if (id == IDOK) {
        HWND field = GetDlgItem(dialog, kSecretFieldId);
        std::wstring entered(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
        const int length = GetWindowTextW(field, entered.data(), static_cast<int>(entered.size()));
        entered.resize(static_cast<std::size_t>(length > 0 ? length : 0));
        request->entered = std::move(entered);
        SetWindowTextW(field, L"");
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

unsigned messageBoxStyle(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information:
      return MB_OK | MB_ICONINFORMATION;
    case MessageKind::Question:
      return MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2;
    case MessageKind::ExitQuestion:
      break;
  }
  return MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL;
}

MessageAnswer showMessageBox(HWND owner, const std::wstring& text, MessageKind kind) {
  const CommonControls6 styled;
  const int answer = MessageBoxExW(kind == MessageKind::ExitQuestion ? nullptr : owner,
                                   text.c_str(), kTitle, messageBoxStyle(kind), kChineseSimplified);
  if (kind == MessageKind::Information) return MessageAnswer::Ok;
  return answer == IDOK ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

std::optional<std::wstring> askSecretInDialog(HWND owner, const std::wstring& prompt) {
  // Dialog units; the shell's dialog face, which a Chinese Windows draws in its
  // Chinese UI face. Windows scales both with the dpi.
  DialogTemplate form(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 220, 86,
                      kTitle, 9, L"MS Shell Dlg");
  form.add(0x0082, SS_LEFT, 8, 8, 204, 28, kSecretPromptId, L"");
  form.add(0x0081, WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 8, 40, 204, 14,
           kSecretFieldId, L"");
  form.add(0x0080, WS_TABSTOP | BS_DEFPUSHBUTTON, 104, 64, 50, 14, IDOK, L"确定");
  form.add(0x0080, WS_TABSTOP | BS_PUSHBUTTON, 162, 64, 50, 14, IDCANCEL, L"取消");

  SecretRequest request;
  request.prompt = &prompt;
  // The owner takes no input while the dialog is open.
  const CommonControls6 styled;
  const INT_PTR result =
      DialogBoxIndirectParamW(GetModuleHandleW(nullptr), form.get(), owner, &secretProcedure,
                              reinterpret_cast<LPARAM>(&request));
  if (result != IDOK) return std::nullopt;
  return request.entered;
}

}  // namespace larkbox::win
