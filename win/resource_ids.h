// Numbers of the program's resources, shared by the resource scripts (larkbox.rc,
// pictures.rc) and the code that loads them. Plain macros: the resource compiler reads
// this file through the C preprocessor.
#pragma once

// The program's icon (larkbox.ico, built from layout/pictures/desktop_icon_*.png).
#define LARKBOX_ICON 1

// The window's pictures (layout/pictures), as raw file bytes (RCDATA).
#define LARKBOX_PICTURE_BACKGROUND 101
#define LARKBOX_PICTURE_TITLE_ICON 102
#define LARKBOX_PICTURE_POWER_SWITCH 103
#define LARKBOX_PICTURE_OVERVIEW_PLATE 104
#define LARKBOX_PICTURE_SQUAD_PLATE 105
#define LARKBOX_PICTURE_TOOLS_PLATE 106
#define LARKBOX_PICTURE_ABOUT_PLATE 107

// The manifest of the activation context the boxes are shown in (RT_MANIFEST; 1 is the
// program's own, which Windows reads at start; 2 is the id such a second manifest has
// in a module, ISOLATIONAWARE_MANIFEST_RESOURCE_ID).
#define LARKBOX_COMMON_CONTROLS_MANIFEST 2
