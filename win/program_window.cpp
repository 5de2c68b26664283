/*
 * Builds the window from the microblog address, then bindings that refer to it.
 */
#include "win/program_window.h"

namespace larkbox::win {

ProgramWindow::ProgramWindow(const ProgramConstants& constants, LookUpSession& session)
    : window_(constants.microblogUrl), bindings_(window_, constants, session) {}

}  // namespace larkbox::win
