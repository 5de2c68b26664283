// Every event binding of the window, in one place for every front end: which
// handler runs for the created event and for the click of each control. A front end
// builds its window from the layout table, then calls bindWindowHandlers once.
#pragma once

#include "stats/lookups.h"

namespace larkbox {

// Binds the created event and the clicks. The context (and the window it names)
// must live as long as any bound handler can run; the window owns both.
void bindWindowHandlers(LookUpContext& lookUps);

}  // namespace larkbox
