#include "app/event_bindings.h"

#include "app/main_window.h"

namespace larkbox {

void bindPresetHandlers(MainWindow& /*window*/, const ProgramConstants& /*constants*/) {}

}  // namespace larkbox
