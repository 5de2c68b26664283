#include "app/global_objects.h"

namespace larkbox {

// Each global object is constructed here, in the order the program needs them, and
// destroyed in reverse order below.
void createGlobalObjects() {}

void destroyGlobalObjects() {}

}  // namespace larkbox
