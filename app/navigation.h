// The small click handlers of the window that neither look anything up nor install
// presets: the three page buttons, the edit box dropping its start-up hint, and the
// three link labels. Plain C++ over WindowControls, like the look-ups.
#pragma once

#include "stats/program_constants.h"
#include "stats/window_controls.h"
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

// Hand the link targets to the URL opener.
void openTutorialPage(const ProgramConstants& constants);
void openFeedbackPage(const ProgramConstants& constants);
void openProfilePage(const ProgramConstants& constants);

}  // namespace larkbox
