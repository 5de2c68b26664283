// Where the core's click handlers meet the window. MainWindow's constructor calls both
// functions once, after every control exists: each registers its handlers with
// MainWindow::onClick (and onCreated) by layout name.
#pragma once

#include "stats/lookups.h"
#include "stats/program_constants.h"

namespace larkbox {

class MainWindow;

// The two preset buttons, 按钮EX1 and 按钮EX2.
void bindPresetHandlers(MainWindow& window, const ProgramConstants& constants);

// The look-ups, the avatar handlers, the page buttons and the link labels, and the
// window's created event.
// The context belongs to the window and lives as long as it.
void bindStatsHandlers(MainWindow& window, LookUpContext& lookUps);

}  // namespace larkbox
