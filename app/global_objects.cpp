#include "app/global_objects.h"

#include "json/stats_doc.h"

namespace larkbox {

// Each global object is constructed here, in the order the program needs them, and
// destroyed in reverse order below. The program has one: the look-ups' document.
void createGlobalObjects() { createStatsDoc(); }

void destroyGlobalObjects() { destroyStatsDoc(); }

}  // namespace larkbox
