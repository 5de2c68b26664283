// The small click handlers of the window that neither look anything up nor install
// presets: the three page buttons, the edit box dropping its start-up hint, the
// avatar's link and the three link labels, and the exit box. Plain C++ over WindowControls, like
// the look-ups.
#pragma once

#include "layout/window_controls.h"
#include "stats/lookups.h"
#include "stats/program_constants.h"
#include "text/text.h"

namespace larkbox {

// The content of "ID" at start, in GBK: "请输入游戏ID点击头像查询..." (27 bytes).
Text idHint();

// "Tab" to page 1 (overview), 2 (tools) or 3 (about); nothing else changes.
void showOverviewPage(WindowControls& window);
void showToolsPage(WindowControls& window);
void showAboutPage(WindowControls& window);

// Empties "ID" when it holds exactly the start-up hint, byte for byte; any other
// content, even one byte off, stays.
void clearIdHint(WindowControls& window);

// Click on "标签EX22": the full-size avatar of the last overview's player
// (fullAvatarOfLastOverview) handed to the URL opener.
void openFullAvatar(LookUpContext& lookUps);

// Hand the link targets to the URL opener.
void openTutorialPage(const ProgramConstants& constants);
void openFeedbackPage(const ProgramConstants& constants);
void openProfilePage(const ProgramConstants& constants);

// Asks "是否退出本工具！" (确定/取消, 取消 the default). On 确定 the window is destroyed
// once its handler has returned, and the result is true; otherwise nothing changes.
// The power switch ignores the result; a close request of the window obeys it.
bool confirmExit(WindowControls& window);

}  // namespace larkbox
