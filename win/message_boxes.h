// The boxes a handler may show on Windows, titled "信息：" as a Chinese desktop titles a
// box without a title of its own, with the controls of Common Controls 6
// (common_controls.h). The message boxes are owned by the main window
// (application-modal: the owner takes no input while one is open), except the exit
// confirmation, which is task-modal without an owner (every window of the thread
// takes no input while it is open); the secret dialog is owned by the main window.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "layout/window_controls.h"

namespace larkbox::win {

// MessageBoxExW with the buttons in Chinese (确定, 取消) whatever the system's own
// language, owned by `owner`. Question: MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2,
// so 取消 is the default and Esc and the box's close button answer 取消. Information:
// MB_OK | MB_ICONINFORMATION, always Ok. ExitQuestion: the question's style with
// MB_TASKMODAL, and no owner.
MessageAnswer showMessageBox(HWND owner, const std::wstring& text, MessageKind kind);
unsigned messageBoxStyle(MessageKind kind);

// A small dialog owned by `owner` and put over its middle (the owner takes no input
// while it is open): the prompt, a masked field (ES_PASSWORD, ● for each character),
// 确定 (the default) and 取消. The text entered on 确定; nothing on 取消, Esc or the
// dialog's close button. The field is emptied before the dialog closes.
std::optional<std::wstring> askSecretInDialog(HWND owner, const std::wstring& prompt);

// The masked field's control id, for the tests that fill it.
inline constexpr int kSecretFieldId = 100;
inline constexpr int kSecretPromptId = 101;
// The masked field's character for each one typed: ● (U+25CF).
inline constexpr wchar_t kSecretMask = L'\u25CF';

}  // namespace larkbox::win
