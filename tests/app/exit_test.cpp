// Asking before quitting, and the program's way from start to exit code: the exit box
// answered through the real QMessageBox, for the power switch and for a close
// request, and startUp run to its end with the exit-handler list (whose own rules
// tests/stats/shell_test.cpp checks without a toolkit).
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

#include "app/program_window.h"
#include "app/run_program.h"
#include "shell/exit_handlers.h"
#include "shell/global_objects.h"
#include "stats/lookup_session.h"
#include "tests/app/offline_constants.h"

using larkbox::ControlId;
using larkbox::ProgramConstants;
using larkbox::app::MainWindow;
using larkbox::app::ProgramWindow;

namespace {

ProgramConstants testConstants() { return larkbox::offlineConstants(); }

enum class Answer { Ok, Cancel, Escape, CloseBox };

// What the test saw of each exit box it answered.
struct SeenBox {
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton;
  QString escapeButton;
  Qt::WindowModality modality = Qt::NonModal;
  bool hasOwner = true;
};

// Answers the next exit box once it is open: the answer is scheduled before the click
// that opens the box, and polls until the box is the active modal widget.
class BoxAnswerer final {
 public:
  void answerNext(Answer answer) {
    QTimer::singleShot(0, [this, answer] { tryAnswer(answer, 1000); });
  }
  const std::vector<SeenBox>& seen() const { return seen_; }

 private:
  void tryAnswer(Answer answer, int attemptsLeft) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      if (attemptsLeft > 0) {
        QTimer::singleShot(10,
                           [this, answer, attemptsLeft] { tryAnswer(answer, attemptsLeft - 1); });
      }
      return;
    }
    SeenBox seen;
    seen.text = box->text();
    seen.title = box->windowTitle();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    seen.buttons.sort();
    seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
    seen.escapeButton = box->escapeButton() ? box->escapeButton()->text() : QString();
    seen.modality = box->windowModality();
    seen.hasOwner = box->parentWidget() != nullptr;
    seen_.push_back(seen);
    switch (answer) {
      case Answer::Ok:
        box->button(QMessageBox::Ok)->click();
        break;
      case Answer::Cancel:
        box->button(QMessageBox::Cancel)->click();
        break;
      case Answer::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
      case Answer::CloseBox:
        box->close();  // the box's own close button
        break;
    }
  }

  std::vector<SeenBox> seen_;
};

void checkBox(const SeenBox& box) {
  QCOMPARE(box.text, QStringLiteral("是否退出本工具！"));
  QCOMPARE(box.title, QStringLiteral("信息："));
  QCOMPARE(box.icon, QMessageBox::Question);
  QCOMPARE(box.buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
  QCOMPARE(box.defaultButton, QStringLiteral("取消"));
  QCOMPARE(box.escapeButton, QStringLiteral("取消"));
  QCOMPARE(box.modality, Qt::ApplicationModal);
  QVERIFY(!box.hasOwner);
}

enum class Trigger { PowerSwitch, CloseRequest };

void trigger(MainWindow& window, Trigger how) {
  if (how == Trigger::PowerSwitch) {
    QWidget* powerSwitch = window.controlWidget(ControlId::PowerSwitch);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      powerSwitch->geometry().center());
  } else {
    // What the window manager does on Alt+F4 or its own close button.
    window.windowHandle()->close();
  }
}

int handlerRuns = 0;
void countingHandler() { ++handlerRuns; }

}  // namespace

Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Trigger)

class ExitTest : public QObject {
  Q_OBJECT

 private slots:
  void refusedExitChangesNothing_data() {
    QTest::addColumn<Trigger>("how");
    QTest::addColumn<Answer>("answer");
    QTest::newRow("power switch, Cancel") << Trigger::PowerSwitch << Answer::Cancel;
    QTest::newRow("power switch, Esc") << Trigger::PowerSwitch << Answer::Escape;
    QTest::newRow("power switch, box closed") << Trigger::PowerSwitch << Answer::CloseBox;
    QTest::newRow("close request, Cancel") << Trigger::CloseRequest << Answer::Cancel;
    QTest::newRow("close request, Esc") << Trigger::CloseRequest << Answer::Escape;
    QTest::newRow("close request, box closed") << Trigger::CloseRequest << Answer::CloseBox;
  }
  void refusedExitChangesNothing() {
    QFETCH(Trigger, how);
    QFETCH(Answer, answer);
    larkbox::LookUpSession session;
    ProgramWindow program(testConstants(), session);
    MainWindow& window = program.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setCurrentPage(ControlId::Pages, 2);

    BoxAnswerer answerer;
    answerer.answerNext(answer);
    trigger(window, how);
    QCOMPARE(answerer.seen().size(), std::size_t{1});
    checkBox(answerer.seen()[0]);
    QTest::qWait(20);
    QVERIFY(window.isVisible());
    QCOMPARE(window.currentPage(ControlId::Pages), 2);

    // The next attempt asks again.
    answerer.answerNext(Answer::Cancel);
    trigger(window, how);
    QCOMPARE(answerer.seen().size(), std::size_t{2});
    QTest::qWait(20);
    QVERIFY(window.isVisible());
  }

  void confirmedExitClosesTheWindow_data() {
    QTest::addColumn<Trigger>("how");
    QTest::newRow("power switch") << Trigger::PowerSwitch;
    QTest::newRow("close request") << Trigger::CloseRequest;
  }
  void confirmedExitClosesTheWindow() {
    QFETCH(Trigger, how);
    larkbox::LookUpSession session;
    ProgramWindow program(testConstants(), session);
    MainWindow& window = program.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    BoxAnswerer answerer;
    answerer.answerNext(Answer::Ok);
    trigger(window, how);
    QTRY_VERIFY(!window.isVisible());
    // Asked once only: the deferred destruction does not ask a second time.
    QTest::qWait(50);
    QCOMPARE(answerer.seen().size(), std::size_t{1});
    checkBox(answerer.seen()[0]);
  }

  // startUp from the first step to its exit code, the window closed through the exit
  // box after one refusal.
  void startUpRunsToExitCodeZero_data() {
    QTest::addColumn<Trigger>("how");
    QTest::newRow("power switch") << Trigger::PowerSwitch;
    QTest::newRow("close request") << Trigger::CloseRequest;
  }
  void startUpRunsToExitCodeZero() {
    QFETCH(Trigger, how);
    handlerRuns = 0;
    larkbox::exitHandlers().add(&countingHandler);
    BoxAnswerer answerer;
    bool wasVisible = false;
    bool windowFound = false;
    std::function<void()> drive = [&] {
      MainWindow* window = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<MainWindow*>(top)) window = candidate;
      }
      if (window == nullptr || !window->isVisible()) {
        QTimer::singleShot(10, drive);
        return;
      }
      windowFound = true;
      wasVisible = true;
      // The program's session exists while the window does; the mark tells whether the
      // exit clean-up destroyed it.
      larkbox::createGlobalObjects().enteredApiKey = "marked";
      answerer.answerNext(Answer::Cancel);
      trigger(*window, how);
      QCOMPARE(handlerRuns, 0);  // refused: the program goes on
      answerer.answerNext(Answer::Ok);
      trigger(*window, how);
    };
    QTimer::singleShot(0, drive);

    const int exitCode = larkbox::app::runProgram(testConstants());
    QCOMPARE(exitCode, 0);
    QVERIFY(windowFound);
    QVERIFY(wasVisible);
    QCOMPARE(answerer.seen().size(), std::size_t{2});
    // The window is gone before the exit handlers run, and each ran once.
    for (QWidget* top : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<MainWindow*>(top));
    QCOMPARE(handlerRuns, 1);
    // The session went with the exit clean-up: a new one holds no mark.
    QVERIFY(larkbox::createGlobalObjects().enteredApiKey.empty());
    larkbox::destroyGlobalObjects();
    // The list is spent: running it again runs nothing.
    larkbox::exitHandlers().runAll();
    QCOMPARE(handlerRuns, 1);
  }
};

QTEST_MAIN(ExitTest)
#include "exit_test.moc"
