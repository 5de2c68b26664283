// The tools page's buttons in the real window, clicked offscreen: the two presets
// show what they change and install into a throw-away configuration folder handed to
// the window as its application-data folder, "还原" restores from a throw-away data
// folder, and every click answers with the message boxes of its case, answered here
// through the real QMessageBox.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/main_window.h"
#include "ini_settings.h"
#include "presets/preset_backup.h"
#include "presets/presets.h"
#include "stats/lookup_session.h"
#include "test_files.h"

// Drives the real window with mouse clicks and judges two results: the message boxes that opened
// and the files left on disk. A test builds a Machine, may prepare it further and take a snapshot;
// click() then opens a window on its folders, presses the buttons and returns what BoxAnswerer
// recorded. The answerer's timer must run before the first click, since a box's own event loop
// holds the click until something answers it. The check functions compare the recorded boxes, and
// a second look at the folders shows what was written or left alone.
extern char** environ;

using larkbox::ControlId;
using larkbox::MainWindow;
using larkbox::ProgramConstants;
using larkbox::Text;
using larkbox::testing::exactSnapshot;
using larkbox::testing::readFile;
using larkbox::testing::snapshot;
using larkbox::testing::TempFolder;
using larkbox::testing::writeFile;
namespace fs = std::filesystem;

using Names = std::vector<std::string>;
// Needed for addColumn and QFETCH to carry the type. It specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Names)
using Buttons = std::vector<ControlId>;
Q_DECLARE_METATYPE(Buttons)
Q_DECLARE_METATYPE(ControlId)

namespace {

// Ok and Cancel press the buttons; Escape goes through the keyboard and so also tests which button
// the box ties to that key.
enum class Answer { Ok, Cancel, Escape };

// What the test saw of one message box.
struct SeenBox {
  // The fields are copies, so the checks do not depend on the box still existing after its click.
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton;
  QString escapeButton;
  bool ownedByTheWindow = false;
};

// Answers the message boxes a click opens, in turn, with the given answers (确定 when
// they run out), and records each: a timer looks for a shown modal box while the
// click's handler waits in the box's own event loop.
class BoxAnswerer final {
 public:
  explicit BoxAnswerer(std::vector<Answer> answers) : answers_(std::move(answers)) {
    // The lambda keeps this, so the answerer must stay where it was built; its QTimer member
    // already rules out copying and moving.
    QObject::connect(&timer_, &QTimer::timeout, [this] { answerShownBox(); });
    timer_.start(10);
  }
  const std::vector<SeenBox>& seen() const { return seen_; }

 private:
  void answerShownBox() {
    // The cast gives null both when nothing modal is open and when the modal widget is no message
    // box; such a widget is left unanswered.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A box that was answered is hidden at once, before its loop returns.
    if (box == nullptr || !box->isVisible()) return;
    SeenBox seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    // The platform decides the order of the buttons on screen, so they are sorted by text. In code
    // point order 取消 comes before 确定, which is the order the checks expect.
    seen.buttons.sort();
    // A box may have no default or escape button; that is recorded as an empty text.
    seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
    seen.escapeButton = box->escapeButton() ? box->escapeButton()->text() : QString();
    seen.ownedByTheWindow = qobject_cast<MainWindow*>(box->parentWidget()) != nullptr;
    // The number of boxes seen so far is the index of the answer, so this must come before the
    // push_back. With the answers {Ok, Cancel}, the second box gets Cancel and a third gets Ok.
    const Answer answer = seen_.size() < answers_.size() ? answers_[seen_.size()] : Answer::Ok;
    seen_.push_back(seen);
    if (answer == Answer::Escape) {
      QTest::keyClick(box, Qt::Key_Escape);
    } else {
      // button() returns null for a button the box does not have, so a test may plan Cancel only
      // where a question is due.
      box->button(answer == Answer::Ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    }
  }

  std::vector<Answer> answers_;
  std::vector<SeenBox> seen_;
  // Declared last and so destroyed first: no tick can reach the two lists once they are gone.
  QTimer timer_;
};

// A copy of /bin/sleep running under the given name, ended when the object goes.
class RunningProgram final {
 public:
  RunningProgram(const fs::path& folder, const std::string& name) {
    const fs::path executable = folder / name;
    // The program is copied because a process is named after its executable file.
    fs::copy_file("/bin/sleep", executable);
    std::string path = executable.string();
    // Five minutes outlasts a test, yet a copy left behind by a killed test run still ends by
    // itself.
    std::string seconds = "300";
    // posix_spawn takes writable char pointers and a closing null, so both texts are kept in named
    // strings that live through the call.
    char* argv[] = {path.data(), seconds.data(), nullptr};
    if (::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~RunningProgram() {
    // After a failed start there is nothing to end, and kill() with -1 would signal every process
    // the user may signal. For a real child, the wait after the kill keeps it from staying a
    // zombie.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // A copy would kill the same process id a second time, when it might already belong to another
  // process.
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

 private:
  pid_t pid_ = -1;
};

// The order here is free: the tests look the names up and compare the count.
const std::vector<std::string> kPreset1Files = {"Compat.ini",
                                                "DeviceProfiles.ini",
                                                "EditorPerProjectUserSettings.ini",
                                                "Engine.ini",
                                                "Game.ini",
                                                "GameplayTags.ini",
                                                "Hardware.ini",
                                                "GameUserSettings.ini",
                                                "Input.ini",
                                                "Lightmass.ini",
                                                "Scalability.ini"};
const std::vector<std::string> kPreset2Files = {"Engine.ini", "GameUserSettings.ini",
                                                "Scalability.ini"};

// These texts are compared in full, so a change of wording in the window must be repeated here.
const QString kPreset1Installed = QStringLiteral("方案1已安装，原来的配置已备份，可点击“还原”恢复。");
const QString kPreset2Installed = QStringLiteral("方案2已安装，原来的配置已备份，可点击“还原”恢复。");
const QString kGameRunning = QStringLiteral("游戏正在运行，退出游戏时会覆盖新的配置。仍然安装？");
const QString kRestoreQuestion = QStringLiteral("恢复安装方案前的配置？");
// Follows 安装方案 and the preset's number, which checkPreview puts in front.
const QString kPreviewOpening = QStringLiteral("将修改以下设置（当前 → 安装后）：\n");
const QString kStays = QStringLiteral("你的按键、灵敏度、分辨率、语言和其他个人设置保持不变。");

// A throw-away machine: the game's folders, the player's own files in its
// configuration folder, a data folder for the backup, and the window built on them.
class Machine final {
 public:
  Machine() {
    // Only the game's side is created. data() stays absent, so a test can tell from its existence
    // whether a backup was begun.
    fs::create_directories(roaming());
    fs::create_directories(config());
    // Neither file holds a key=value setting, so a preset finds no current value to replace and
    // the text can be recognised again after a merge.
    writeFile(config() / "GameUserSettings.ini", "player's key bindings\r\n");
    writeFile(config() / "Engine.ini", "player's engine\r\n");
  }

  fs::path roaming() const { return temp_.path() / "Roaming"; }
  // A sibling of Roaming, as in a Windows user profile. The window is handed only Roaming.
  fs::path config() const { return temp_.path() / "Local/TslGame/Saved/Config/WindowsNoEditor"; }
  fs::path data() const { return temp_.path() / "share"; }
  fs::path backup() const { return data() / "larkbox" / "preset-backup"; }
  const fs::path& root() const { return temp_.path(); }
  // Ends in a backslash as a Windows folder path does, though the rest of the path has forward
  // slashes.
  Text appData() const { return Text(roaming().string() + "\\"); }
  Text dataFolder() const { return Text(data().string() + "\\"); }

  ProgramConstants constants(const std::string& gameProgram) const {
    ProgramConstants constants;
    // Closed loopback ports: nothing else the window might start can leave the machine.
    constants.statsServiceHost = "127.0.0.1:1";
    constants.imageNetworkHost = "127.0.0.1:1";
    // The command "true" does nothing and succeeds, so no browser opens.
    constants.urlOpener = "true";
    constants.appDataFolder = appData();
    constants.dataFolder = dataFolder();
    constants.gameProgram = gameProgram;
    return constants;
  }

 private:
  TempFolder temp_;
};

// The game's name for a test: one that nothing else on the machine runs, so that only
// the test's own stand-in counts.
std::string gameProgramForTest() { return "LbGame" + std::to_string(::getpid()) + ".exe"; }

// Clicks the buttons in the real window on the tools page, answering every box.
std::vector<SeenBox> click(const Machine& machine, const Buttons& buttons,
                           std::vector<Answer> answers = {}) {
  // Declared before the window, which takes it, and so destroyed after it.
  larkbox::LookUpSession session;
  MainWindow window(machine.constants(gameProgramForTest()), session);
  window.show();
  // The empty list makes the caller's check of the number of boxes fail, so a window that never
  // appeared cannot pass as a click without boxes.
  if (!QTest::qWaitForWindowExposed(&window)) return {};
  // The buttons have to be visible before they can be clicked, so their page comes first.
  window.setCurrentPage(ControlId::Pages, 2);
  BoxAnswerer answerer(std::move(answers));
  for (const ControlId id : buttons) {
    QWidget* button = window.controlWidget(id);
    if (button == nullptr || !button->isVisible()) return {};
    // Returns once the handler is through, its boxes answered by the timer meanwhile, so the next
    // button starts with a free window.
    QTest::mouseClick(button, Qt::LeftButton);
  }
  return answerer.seen();
}

// A failed QCOMPARE leaves only this helper, not the test that called it. Callers therefore check
// the number of boxes themselves before they index the list.
void checkInformation(const SeenBox& box, const QString& text) {
  QCOMPARE(box.title, QStringLiteral("信息："));
  QCOMPARE(box.text, text);
  QCOMPARE(box.icon, QMessageBox::Information);
  QCOMPARE(box.buttons, QStringList{QStringLiteral("确定")});
  QVERIFY(box.ownedByTheWindow);
}

void checkQuestion(const SeenBox& box, const QString& text) {
  QCOMPARE(box.title, QStringLiteral("信息："));
  QCOMPARE(box.text, text);
  QCOMPARE(box.icon, QMessageBox::Question);
  QCOMPARE(box.buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
  // Cancel is both the default and the escape button, so a stray Enter or Esc changes nothing.
  QCOMPARE(box.defaultButton, QStringLiteral("取消"));
  QCOMPARE(box.escapeButton, QStringLiteral("取消"));
  QVERIFY(box.ownedByTheWindow);
}

// The preview of preset n: a question that lists the changes and says what stays.
void checkPreview(const SeenBox& box, int preset) {
  QCOMPARE(box.icon, QMessageBox::Question);
  QCOMPARE(box.buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
  QCOMPARE(box.defaultButton, QStringLiteral("取消"));
  QCOMPARE(box.escapeButton, QStringLiteral("取消"));
  QVERIFY(box.ownedByTheWindow);
  QCOMPARE(box.title, QStringLiteral("信息："));
  // Only the opening and the closing promise are fixed; the list of changes between them depends
  // on the player's files.
  QVERIFY2(box.text.startsWith(QStringLiteral("安装方案%1").arg(preset) + kPreviewOpening),
           qPrintable(box.text));
  QVERIFY(box.text.contains(kStays));
}

// Prepares the machine for one row of a table.
using Setup = std::function<void(const Machine&)>;

}  // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Answer)

class PresetButtonsTest final : public QObject {
  Q_OBJECT

 private slots:
  // QTest runs each private slot as a test and calls the slot of the same name ending in _data
  // first to fill its table.
  void clicksInstallIntoTheGivenFolder_data();
  void clicksInstallIntoTheGivenFolder();
  void thePreviewComesFirstAndOnlyOkInstalls_data();
  void thePreviewComesFirstAndOnlyOkInstalls();
  void aPresetThatChangesNothingSaysSo();
  void eachInstallCaseHasItsMessage_data();
  void eachInstallCaseHasItsMessage();
  void runningGameIsAskedAboutAfterThePreview_data();
  void runningGameIsAskedAboutAfterThePreview();
  void restoreAsksAndAnswers_data();
  void restoreAsksAndAnswers();
  void anotherLarkboxAtWorkIsAnswered_data();
  void anotherLarkboxAtWorkIsAnswered();
};

void PresetButtonsTest::clicksInstallIntoTheGivenFolder_data() {
  QTest::addColumn<Buttons>("buttons");
  QTest::addColumn<Names>("expected");
  QTest::newRow("按钮EX1") << Buttons{ControlId::Preset1Install} << kPreset1Files;
  QTest::newRow("按钮EX2") << Buttons{ControlId::Preset2Install} << kPreset2Files;
  // The three files of preset 2 are among the eleven of preset 1, so the folder still ends with
  // eleven. The backup must still hold the player's own file, not the one preset 1 wrote.
  QTest::newRow("按钮EX1 then 按钮EX2")
      << Buttons{ControlId::Preset1Install, ControlId::Preset2Install} << kPreset1Files;
}

void PresetButtonsTest::clicksInstallIntoTheGivenFolder() {
  QFETCH(Buttons, buttons);
  QFETCH(Names, expected);
  Machine machine;
  const std::vector<SeenBox> boxes = click(machine, buttons);
  // Each click: the preview, answered 确定, then the answer.
  QCOMPARE(boxes.size(), 2 * buttons.size());
  // Boxes 2i and 2i + 1 belong to click i, so the second click owns boxes 2 and 3.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const int preset = buttons[i] == ControlId::Preset1Install ? 1 : 2;
    checkPreview(boxes[2 * i], preset);
    checkInformation(boxes[2 * i + 1], preset == 1 ? kPreset1Installed : kPreset2Installed);
  }

  const auto files = snapshot(machine.config());
  QCOMPARE(files.size(), expected.size());
  // Together with the equal count this proves that the folder holds exactly the expected names.
  for (const std::string& name : expected) QVERIFY2(files.count(name) == 1, name.c_str());
  // The player's own line stays, the preset's graphics are merged in.
  const std::string settings = files.at("GameUserSettings.ini");
  QVERIFY(settings.starts_with("player's key bindings\r\n"));
  QCOMPARE(larkbox::testing::settingsOf(settings).at("scalabilitygroups/sg.shadowquality"),
           std::vector<std::string>{"0"});
  // The player's own files are in the backup.
  QCOMPARE(readFile(machine.backup() / "files" / "GameUserSettings.ini"),
           std::string("player's key bindings\r\n"));
}

void PresetButtonsTest::thePreviewComesFirstAndOnlyOkInstalls_data() {
  QTest::addColumn<Answer>("answer");
  QTest::addColumn<bool>("installs");
  QTest::newRow("取消 writes nothing") << Answer::Cancel << false;
  QTest::newRow("Esc writes nothing") << Answer::Escape << false;
  QTest::newRow("确定 installs") << Answer::Ok << true;
}

void PresetButtonsTest::thePreviewComesFirstAndOnlyOkInstalls() {
  QFETCH(Answer, answer);
  QFETCH(bool, installs);
  Machine machine;
  // Taken of the whole root, so a refused preview may not leave a backup behind either.
  const auto before = exactSnapshot(machine.root());

  // One answer is enough: if a second box follows, it gets the default 确定.
  const std::vector<SeenBox> boxes = click(machine, {ControlId::Preset2Install}, {answer});
  QVERIFY(!boxes.empty());
  checkPreview(boxes[0], 2);
  // The player's file has none of the graphics yet: each is listed from the default.
  QVERIFY2(boxes[0].text.contains(QStringLiteral("\n阴影质量：默认 → 0（最低）\n")),
           qPrintable(boxes[0].text));
  QVERIFY(boxes[0].text.contains(QStringLiteral("\n总音量：默认 → 40.68\n")));
  QVERIFY(boxes[0].text.contains(QStringLiteral("\nEngine.ini：修改 125 项引擎设置\n")));
  // The player's folder has no Scalability.ini, so the file is announced as new rather than
  // changed.
  QVERIFY(boxes[0].text.contains(QStringLiteral("\nScalability.ini：新建，含 1 项引擎设置\n")));
  // The resolution is one of the personal settings the preview promises to keep, so it may not
  // appear among the changes.
  QVERIFY(!boxes[0].text.contains(QStringLiteral("分辨率：")));
  if (!installs) {
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(exactSnapshot(machine.root()), before);
  } else {
    QCOMPARE(boxes.size(), std::size_t{2});
    checkInformation(boxes[1], kPreset2Installed);
    // With no player's file to merge into, the preset's file arrives whole, 76 bytes as in the
    // archive.
    QCOMPARE(readFile(machine.config() / "Scalability.ini").size(), std::size_t{76});
  }
}

void PresetButtonsTest::aPresetThatChangesNothingSaysSo() {
  Machine machine;
  // Installs without the window, so that the click below meets a folder that already has
  // everything preset 1 sets.
  QCOMPARE(larkbox::installPreset(1, machine.appData(), machine.dataFolder()).outcome,
           larkbox::InstallOutcome::installed);
  const auto before = exactSnapshot(machine.root());
  const std::vector<SeenBox> boxes = click(machine, {ControlId::Preset1Install});
  // A single box: without changes there is nothing to preview or confirm.
  QCOMPARE(boxes.size(), std::size_t{1});
  checkInformation(boxes[0], QStringLiteral("方案1不会改变你的任何设置，没有写入任何文件。"));
  // The backup lies under the same root, so this also proves that the second try did not replace
  // it.
  QCOMPARE(exactSnapshot(machine.root()), before);
}

void PresetButtonsTest::eachInstallCaseHasItsMessage_data() {
  QTest::addColumn<ControlId>("button");
  QTest::addColumn<Setup>("setup");
  // False where the failure shows before a list of changes can be made, as with a missing folder
  // or an unreadable file.
  QTest::addColumn<bool>("previewFirst");
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("changesFolder");
  const Setup nothing = [](const Machine&) {};
  QTest::newRow("方案1 installed")
      << ControlId::Preset1Install << nothing << true << kPreset1Installed << true;
  QTest::newRow("方案2 installed")
      << ControlId::Preset2Install << nothing << true << kPreset2Installed << true;
  QTest::newRow("no configuration folder")
      << ControlId::Preset1Install
      << Setup([](const Machine& machine) { fs::remove_all(machine.root() / "Local"); }) << false
      << QStringLiteral("没有找到游戏的配置文件夹，请先运行一次游戏。") << false;
  QTest::newRow("a file that cannot be read")
      << ControlId::Preset2Install << Setup([](const Machine& machine) {
           fs::remove(machine.config() / "Engine.ini");
           // The link's target is never created, so the name is there but opening it fails.
           fs::create_symlink(machine.root() / "elsewhere.ini", machine.config() / "Engine.ini");
         })
      << false << QStringLiteral("安装失败，已恢复原来的配置：Engine.ini") << false;
  QTest::newRow("a file that cannot be written")
      << ControlId::Preset2Install << Setup([](const Machine& machine) {
           fs::remove(machine.config() / "GameUserSettings.ini");
           // A folder in the file's place still allows a preview, so the failure comes only at the
           // writing, and what was done by then must be undone.
           fs::create_directory(machine.config() / "GameUserSettings.ini");
         })
      << true << QStringLiteral("安装失败，已恢复原来的配置：GameUserSettings.ini") << false;
  QTest::newRow("no room for the backup")
      << ControlId::Preset1Install << Setup([](const Machine& machine) {
           fs::create_directories(machine.data());
           // A plain file blocks the folder of the same name, so the backup cannot be made. This
           // holds for root too, whom permission bits would not stop.
           writeFile(machine.data() / "larkbox", "a file where larkbox's folder belongs");
         })
      << true
      << QStringLiteral("无法备份原来的配置，没有安装。备份文件夹：") +
             "{data}/larkbox/preset-backup/"
      << false;
}

void PresetButtonsTest::eachInstallCaseHasItsMessage() {
  QFETCH(ControlId, button);
  QFETCH(Setup, setup);
  QFETCH(bool, previewFirst);
  QFETCH(QString, message);
  QFETCH(bool, changesFolder);
  Machine machine;
  setup(machine);
  // The data folder's path is known only once the Machine exists, after the table was built, so
  // the row carries a placeholder.
  message.replace("{data}", QString::fromStdString(machine.data().string()));
  // Taken after the setup, which changes the folder itself, and of Local alone, since a try at a
  // backup may write to the data folder.
  const auto before = exactSnapshot(machine.root() / "Local");

  const std::vector<SeenBox> boxes = click(machine, {button});
  QCOMPARE(boxes.size(), std::size_t{previewFirst ? 2u : 1u});
  if (previewFirst) checkPreview(boxes[0], button == ControlId::Preset1Install ? 1 : 2);
  // Without a preview the last box is also the first.
  checkInformation(boxes.back(), message);
  QCOMPARE(exactSnapshot(machine.root() / "Local") != before, changesFolder);
}

void PresetButtonsTest::runningGameIsAskedAboutAfterThePreview_data() {
  QTest::addColumn<Answer>("answer");
  QTest::newRow("取消 changes nothing") << Answer::Cancel;
  QTest::newRow("确定 installs") << Answer::Ok;
}

void PresetButtonsTest::runningGameIsAskedAboutAfterThePreview() {
  QFETCH(Answer, answer);
  Machine machine;
  // A folder of its own keeps the copied program out of the machine's snapshots. It is declared
  // before the program, so the process is ended before its folder goes.
  const TempFolder programs;
  const RunningProgram game(programs.path(), gameProgramForTest());
  const auto before = exactSnapshot(machine.root());

  const std::vector<SeenBox> boxes =
      click(machine, {ControlId::Preset1Install}, {Answer::Ok, answer});
  // Just enough to index both questions; the exact number depends on the answer and is checked in
  // each branch.
  QVERIFY(boxes.size() >= 2);
  checkPreview(boxes[0], 1);
  checkQuestion(boxes[1], kGameRunning);
  if (answer == Answer::Cancel) {
    QCOMPARE(boxes.size(), std::size_t{2});
    QCOMPARE(exactSnapshot(machine.root()), before);
    // The question about the running game comes before the backup, so refusing it leaves even the
    // data folder uncreated.
    QVERIFY(!fs::exists(machine.data()));
  } else {
    QCOMPARE(boxes.size(), std::size_t{3});
    checkInformation(boxes[2], kPreset1Installed);
    QCOMPARE(readFile(machine.config() / "Compat.ini"), std::string("\r\n"));
  }
}

void PresetButtonsTest::restoreAsksAndAnswers_data() {
  QTest::addColumn<bool>("installFirst");
  QTest::addColumn<Setup>("setup");
  QTest::addColumn<Answer>("answer");
  QTest::addColumn<QStringList>("messages");  // the question (when asked) and the answer
  QTest::addColumn<bool>("restores");
  const Setup nothing = [](const Machine&) {};
  QTest::newRow("no backup") << false << nothing << Answer::Ok
                             << QStringList{QStringLiteral("没有可恢复的备份。")} << false;
  QTest::newRow("取消 changes nothing")
      << true << nothing << Answer::Cancel << QStringList{kRestoreQuestion} << false;
  QTest::newRow("确定 restores")
      << true << nothing << Answer::Ok
      << QStringList{kRestoreQuestion, QStringLiteral("已恢复安装方案前的配置。")} << true;
  QTest::newRow("a damaged backup")
      << true << Setup([](const Machine& machine) {
           // The setup runs after the install, so it overwrites the list that a real backup wrote.
           writeFile(machine.backup() / "list.txt", "damaged");
         })
      << Answer::Ok
      << QStringList{kRestoreQuestion, QStringLiteral("还原失败，备份仍然保留：list.txt")} << false;
}

void PresetButtonsTest::restoreAsksAndAnswers() {
  QFETCH(bool, installFirst);
  QFETCH(Setup, setup);
  QFETCH(Answer, answer);
  QFETCH(QStringList, messages);
  QFETCH(bool, restores);
  Machine machine;
  // Taken before the install: this is the state a restore has to bring back, while the later
  // snapshot is the state a refused or failed one has to keep.
  const auto players = exactSnapshot(machine.config());
  if (installFirst) {
    QCOMPARE(larkbox::installPreset(1, machine.appData(), machine.dataFolder()).outcome,
             larkbox::InstallOutcome::installed);
  }
  setup(machine);
  const auto before = exactSnapshot(machine.root());

  const std::vector<SeenBox> boxes = click(machine, {ControlId::PresetRestore}, {answer});
  QCOMPARE(boxes.size(), static_cast<std::size_t>(messages.size()));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const QString& text = messages[static_cast<qsizetype>(i)];
    // The expected text itself picks the check: the question has two buttons, the others are plain
    // answers.
    if (text == kRestoreQuestion) {
      checkQuestion(boxes[i], text);
    } else {
      checkInformation(boxes[i], text);
    }
  }
  if (restores) {
    // Files that the preset added, such as Compat.ini, must be gone again too, not just the
    // changed ones put back.
    QCOMPARE(exactSnapshot(machine.config()), players);
    // A successful restore uses the backup up, so a second one would have nothing to bring back.
    QVERIFY(!larkbox::hasPresetBackup(machine.dataFolder()));
  } else {
    QCOMPARE(exactSnapshot(machine.root()), before);
  }
}

void PresetButtonsTest::anotherLarkboxAtWorkIsAnswered_data() {
  QTest::addColumn<ControlId>("button");
  QTest::newRow("按钮EX1") << ControlId::Preset1Install;
  QTest::newRow("还原") << ControlId::PresetRestore;
}

// Another larkbox holds the backup's lock for the whole click: after the short wait the
// click says so, and nothing is written.
void PresetButtonsTest::anotherLarkboxAtWorkIsAnswered() {
  QFETCH(ControlId, button);
  Machine machine;
  // Without a backup the restore button would answer at once that there is none and never reach
  // the lock.
  if (button == ControlId::PresetRestore) {
    QCOMPARE(larkbox::installPreset(1, machine.appData(), machine.dataFolder()).outcome,
             larkbox::InstallOutcome::installed);
  }
  // Must stay in scope until the click is over. The window runs in this same process, so the lock
  // has to shut out a second holder within one process as well. The folder may be created because
  // the install row has none yet.
  const larkbox::PresetBackupLock other =
      larkbox::lockPresetBackup(machine.dataFolder(), larkbox::MissingFolder::create);
  QCOMPARE(other.status, larkbox::PresetBackupLock::Status::locked);
  // Taken after the lock, whose folder and files would otherwise count as changes.
  const auto before = exactSnapshot(machine.root());

  const std::vector<SeenBox> boxes = click(machine, {button});
  // The preview or question still comes first; the lock is met only after 确定.
  QCOMPARE(boxes.size(), std::size_t{2});
  if (button == ControlId::PresetRestore) {
    checkQuestion(boxes[0], kRestoreQuestion);
  } else {
    checkPreview(boxes[0], 1);
  }
  checkInformation(boxes[1], QStringLiteral("另一个云雀盒正在修改配置，请稍后再试"));
  QCOMPARE(exactSnapshot(machine.root()), before);
}

// Supplies main() with the QApplication that widgets need. The moc output is included below it
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(PresetButtonsTest)
#include "preset_buttons_test.moc"
