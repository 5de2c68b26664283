#include "app/event_bindings.h"

#include "app/main_window.h"

namespace larkbox {

void bindStatsHandlers(MainWindow& /*window*/, const ProgramConstants& /*constants*/) {}

}  // namespace larkbox
