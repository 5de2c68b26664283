/*
 * Plugs Qt into the shared start-up sequence: it fills a FrontEnd with two callbacks, one that
 * builds the main window behind the ProgramWindow interface and one that shows a fatal message,
 * then hands it to the two-argument startUp and returns its result.
 */
#include "app/start_up.h"

#include <QApplication>
#include <QMessageBox>
#include <memory>

#include "app/main_window.h"

namespace larkbox {
namespace {

// The Qt window as start-up drives it.
class QtProgramWindow final : public ProgramWindow {
 public:
  QtProgramWindow(const ProgramConstants& constants, LookUpSession& session)
      : window_(std::make_unique<MainWindow>(constants, session)) {}

  void raiseCreated() override { window_->raiseCreated(); }
  void show() override { window_->show(); }
  // The loop ends when the last window has closed.
  void runUntilDestroyed() override {
    QApplication::setQuitOnLastWindowClosed(true);
    // The value exec() returns is dropped, so an exit code given to the loop does not reach the
    // caller.
    QApplication::exec();
  }

 private:
  std::unique_ptr<MainWindow> window_;
};

}  // namespace

int startUp(const ProgramConstants& constants) {
  FrontEnd frontEnd;
  frontEnd.buildWindow = [](const ProgramConstants& given, LookUpSession& session) {
    return std::make_unique<QtProgramWindow>(given, session);
  };
  frontEnd.reportFatal = [](const std::string& message) {
    QMessageBox::critical(nullptr, QStringLiteral("云雀盒~v1.0"), QString::fromUtf8(message));
  };
  return startUp(constants, frontEnd);
}

}  // namespace larkbox
