#include "app/run_program.h"

#include <QMessageBox>
#include <memory>
#include <string>

#include "app/program_window.h"
#include "layout/layout.h"
#include "shell/program_data_store.h"
#include "shell/program_start.h"

namespace larkbox::app {

int runProgram(const ProgramConstants& constants) {
  FrontEnd frontEnd;
  frontEnd.buildWindow = [](const ProgramConstants& given, LookUpSession& session) {
    // Its pictures kept in the constants' data folder: the user's own, unless a test
    // or the bench names another.
    return std::make_unique<ProgramWindow>(given, session, programDataStore(dataFolderFor(given)));
  };
  frontEnd.reportFatal = [](const std::string& message) {
    const std::string_view title = windowLayout().title;
    QMessageBox::critical(nullptr, QString::fromUtf8(title.data(), std::ssize(title)),
                          QString::fromUtf8(message));
  };
  return startUp(constants, frontEnd);
}

}  // namespace larkbox::app
