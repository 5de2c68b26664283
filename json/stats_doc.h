// statsDoc: the program's one global JSON document, which the look-ups fill from each
// service response and read their figures from.
//
// It is null until createStatsDoc() runs (at start-up, before the window is loaded)
// and null again after destroyStatsDoc() (the exit clean-up). Both run on the GUI
// thread only.
#pragma once

#include "json/json_document.h"

namespace larkbox {

extern JsonDocument* statsDoc;

// Constructs statsDoc (variable "da", engine started). Does nothing when it exists.
void createStatsDoc();
// Runs destroy() on statsDoc, frees it and sets it back to null. Safe to call twice.
void destroyStatsDoc();

}  // namespace larkbox
