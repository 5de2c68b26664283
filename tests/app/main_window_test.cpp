// The real window, offscreen: it shows exactly the layout table (not a copy of it),
// page switching, the control operations the handlers use, the message boxes, click
// binding, the skin, and the picture loading.
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/controls.h"
#include "app/main_window.h"
#include "app/picture_loading.h"
#include "app/program_window.h"
#include "layout/layout.h"
#include "layout/picture_fit.h"
#include "stats/lookup_session.h"
#include "tests/app/offline_constants.h"
#include "text/gbk.h"

using larkbox::Bytes;
using larkbox::ControlId;
using larkbox::ControlKind;
using larkbox::ControlRow;
using larkbox::ProgramConstants;
using larkbox::Text;
using larkbox::app::MainWindow;

namespace {

// Returns a fresh copy on each call, so a test can change one field, such as the settings folder
// or the microblog address, without affecting the others.
ProgramConstants testConstants() { return larkbox::offlineConstants(); }

// The window's text calls take and give GBK bytes, while Qt and the literals here use Unicode.
// These two helpers convert at that border, and comparing as QString keeps failure messages
// readable.
QString utf8(const Text& gbk) { return QString::fromStdString(larkbox::gbkToUtf8(gbk)); }
Text gbk(const QString& text) { return larkbox::utf8ToGbk(text.toStdString()); }

// Tells the kind from the control's real class, not from the table, so a row built as the wrong
// class fails. The pointer must not be null, since isWidgetType() is called on it. A widget of
// another class gives nullopt, which equals no row's kind.
std::optional<ControlKind> kindOf(const QObject* control) {
  if (qobject_cast<const larkbox::app::Label*>(control)) return ControlKind::Label;
  if (qobject_cast<const larkbox::app::PictureBox*>(control)) return ControlKind::PictureBox;
  if (qobject_cast<const larkbox::app::EditBox*>(control)) return ControlKind::EditBox;
  if (qobject_cast<const larkbox::app::GroupBox*>(control)) return ControlKind::GroupBox;
  if (qobject_cast<const larkbox::app::Button*>(control)) return ControlKind::Button;
  if (qobject_cast<const QStackedWidget*>(control)) return ControlKind::TabControl;
  if (!control->isWidgetType()) return ControlKind::NonVisual;
  return std::nullopt;
}

// The table's names are string views, so the length is passed along; a view need not end in a zero
// byte.
QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The page a row lands on by the table: its own, or its group's.
int tablePage(const ControlRow& row) {
  // Climbs from group to group until it reaches the window (0) or the tab control. For a label in
  // a group on page 2, the first call sees the group as parent and the second sees Pages and
  // returns the group's page, 2. The page field is read only from the row that sits directly on
  // Pages.
  if (!row.parent) return 0;
  if (*row.parent == ControlId::Pages) return row.page;
  return tablePage(larkbox::layoutRow(*row.parent));
}

// Every face but SongTi gives the second name, Face::None included, so the caller must rule out
// None first.
QString faceName(larkbox::Face face) {
  return face == larkbox::Face::SongTi ? QStringLiteral("宋体") : QStringLiteral("微软雅黑");
}

// Which page of Tab a control sits on (1 to 4), 0 when it is not on a page.
int pageOf(const QWidget* control, const QStackedWidget* tab) {
  // Climbs the real widget tree until a widget's parent is the tab; that widget is the page.
  // indexOf() counts from 0 and the table from 1, hence the + 1. The tab control itself, and
  // whatever lies beside it, runs out of parents and gives 0.
  for (const QWidget* w = control; w != nullptr; w = w->parentWidget()) {
    if (w->parentWidget() == tab) return tab->indexOf(const_cast<QWidget*>(w)) + 1;
  }
  return 0;
}

// The caption a control shows: label caption, group title, button text, edit content.
QString captionOf(const MainWindow& window, ControlId id, const QObject* control) {
  // Labels and edit boxes are read through the window's own calls, because a label's widget text
  // lacks the carriage returns. A control without text gives a null QString, which compares equal
  // to an empty start caption.
  if (qobject_cast<const larkbox::app::Label*>(control)) return utf8(window.caption(id));
  if (qobject_cast<const larkbox::app::EditBox*>(control)) return utf8(window.content(id));
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  if (auto* button = qobject_cast<const QPushButton*>(control)) return button->text();
  return {};
}

// Qt draws each class of widget with its own palette role, so reading one role for all of them
// would compare a colour that is not on screen.
QColor textColour(const QWidget* control) {
  if (qobject_cast<const QLineEdit*>(control)) return control->palette().color(QPalette::Text);
  if (qobject_cast<const QPushButton*>(control))
    return control->palette().color(QPalette::ButtonText);
  return control->palette().color(QPalette::WindowText);
}

// A left click through the window system, so that it reaches whatever control lies
// on top at that point of the window.
void clickAt(MainWindow& window, QPoint point) {
  // Needs a shown window, since windowHandle() is null until the native window exists; init() sees
  // to that.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
}

// For the even sizes used here the centre rounds down: the squad label, 104 by 32 at (128, 128),
// gives (51, 15) inside itself and (179, 143) in the window.
QPoint centreInWindow(MainWindow& window, ControlId id) {
  QWidget* control = window.controlWidget(id);
  return control->mapTo(&window, control->rect().center());
}

// Width and height differ, so a picture read with its sides swapped would show. If the format
// cannot be written, the result stays empty and the rows that expect 16 by 8 fail.
QByteArray pictureFile(const char* format) {
  QImage image(16, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

}  // namespace

// The data columns keep their values in QVariant, so these types must be known to Qt's meta-type
// system before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(ControlId)
Q_DECLARE_METATYPE(larkbox::MessageKind)
Q_DECLARE_METATYPE(larkbox::MessageAnswer)

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test function and again before each data row, so every case starts with a new
  // window on its start page, with no bindings left from the case before. Clicks and isVisible()
  // checks need the window on screen, hence the wait.
  void init() {
    window_ = std::make_unique<MainWindow>(testConstants().microblogUrl);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() { window_.reset(); }

  // The window shows exactly the table: one control per row, nothing else named
  // besides the skin's own window buttons and the tab control's page widgets.
  void everyRowIsOneControl() {
    QStringList expected;
    for (const ControlRow& row : larkbox::layoutTable()) expected << fromUtf8(row.name);
    QStringList found;
    for (QObject* child : window_->findChildren<QObject*>()) {
      const QString name = child->objectName();
      // Objects without a name, and those Qt names itself with "qt_", are not rows of the table. A
      // new helper object with a name of its own would have to be added here or the lists differ.
      if (name.isEmpty() || name.startsWith("Tab.page") || name.startsWith("窗口EX1.") ||
          name.startsWith("qt_")) {
        continue;
      }
      found << name;
    }
    // The widget tree and the table are in different orders, so both lists are sorted. Duplicates
    // stay in, so a control built twice fails as surely as a missing one.
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
  }

  void controlShowsItsRow_data() {
    QTest::addColumn<ControlId>("id");
    for (const ControlRow& row : larkbox::layoutTable()) {
      // The string made here supplies the terminating zero that newRow needs and a string view
      // does not promise.
      QTest::newRow(std::string(row.name).c_str()) << row.id;
    }
  }
  void controlShowsItsRow() {
    QFETCH(ControlId, id);
    const ControlRow& row = larkbox::layoutRow(id);
    auto* tab = qobject_cast<QStackedWidget*>(window_->controlWidget(ControlId::Pages));
    QVERIFY(tab);
    QObject* object = window_->control(id);
    QVERIFY(object);
    QCOMPARE(object->objectName(), fromUtf8(row.name));
    QCOMPARE(kindOf(object), std::optional<ControlKind>(row.kind));
    // A non-visual component has no geometry, caption or font, so only its parent is left to
    // check. Its row must name a parent, because the value is read without a test.
    if (row.kind == ControlKind::NonVisual) {
      QCOMPARE(object->parent(), window_->control(*row.parent));
      return;
    }
    auto* control = qobject_cast<QWidget*>(object);
    // Checks the page across any groups in between; the branches below then check the direct
    // parent.
    QCOMPARE(pageOf(control, tab), tablePage(row));
    if (!row.parent) {
      QCOMPARE(control->parentWidget(), window_.get());
    } else if (*row.parent == ControlId::Pages) {
      // Rows number the pages from 1, widget() from 0.
      QCOMPARE(control->parentWidget(), tab->widget(row.page - 1));
    } else {
      QCOMPARE(control->parentWidget(), window_->controlWidget(*row.parent));
    }
    // Both rectangles are relative to the direct parent: a control on a page is placed from the
    // page's corner, not from the window's.
    QCOMPARE(control->geometry(),
             QRect(row.rect.left, row.rect.top, row.rect.width, row.rect.height));
    // The address written here must be the one in the offline constants, as init() built the
    // window with that one.
    QCOMPARE(captionOf(*window_, id, control),
             fromUtf8(larkbox::startCaption(row, "weibo.example/larkbox")));
    // isHidden() looks at the control's own flag, whereas isVisible() would be false for
    // everything on the pages that are not in front. The window's visible() must follow the own
    // flag too, so rows on every page can be checked while page 3 is shown.
    QCOMPARE(!control->isHidden(), row.visibleAtStart);
    QCOMPARE(window_->visible(id), row.visibleAtStart);
    if (row.face != larkbox::Face::None) {
      // This is the family asked for, not the one the system found, so the test also passes on a
      // machine without these Chinese fonts. An empty family list gives an empty string and fails
      // the comparison.
      QCOMPARE(control->font().families().value(0), faceName(row.face));
      QCOMPARE(control->font().pixelSize(), row.pixelSize);
      QCOMPARE(control->font().bold(), row.weight == larkbox::Weight::Bold);
      if (row.kind != ControlKind::TabControl) {
        QCOMPARE(textColour(control), QColor(row.colour.red, row.colour.green, row.colour.blue));
      }
    }
  }

  // A few rows read back as the layout describes them, so that a slip in the table
  // itself shows too.
  void referenceRows() {
    // The expected values are written out here instead of being read from the table, since a
    // comparison with the table would agree with its mistakes.
    QWidget* squad = window_->controlWidget(ControlId::SquadButton);
    QCOMPARE(squad->objectName(), QStringLiteral("标签EX11"));
    QCOMPARE(squad->geometry(), QRect(128, 128, 104, 32));
    QWidget* rounds = window_->controlWidget(ControlId::Rounds);
    QCOMPARE(rounds->objectName(), QStringLiteral("场次"));
    QCOMPARE(rounds->parentWidget()->objectName(), QStringLiteral("Tab.page1"));
    QCOMPARE(rounds->geometry(), QRect(48, 48, 88, 40));
    QWidget* name = window_->controlWidget(ControlId::NameBox);
    QCOMPARE(name->font().pixelSize(), 20);
    QVERIFY(name->font().bold());
    QCOMPARE(textColour(name), QColor(0xFF, 0x50, 0x80));
    QCOMPARE(utf8(window_->caption(ControlId::ProfileLink)),
             QStringLiteral("By:qelbrunix   点击加我steam"));
    QCOMPARE(utf8(window_->caption(ControlId::MicroblogLine)),
             QStringLiteral("Weibo:weibo.example/larkbox 谢谢关注"));
    // Five paragraphs have four blank lines between them, and the caption still holds the carriage
    // returns.
    QCOMPARE(utf8(window_->caption(ControlId::PresetAdvice)).count("\r\n\r\n"), 4);
    QCOMPARE(qobject_cast<QGroupBox*>(window_->controlWidget(ControlId::SquadGroup))->title(),
             QStringLiteral("组排"));
    QCOMPARE(window_->currentPage(ControlId::Pages), 3);
  }

  void archiveComponentIsNonVisual() {
    // control() returns a plain QObject, so it can also give a component that is no widget;
    // controlWidget() gives null for this one.
    QObject* archive = window_->control(ControlId::Archive);
    QVERIFY(archive);
    QCOMPARE(archive->objectName(), QStringLiteral("ZIP压缩1"));
    QVERIFY(!archive->isWidgetType());
    QCOMPARE(archive->parent(), window_->control(ControlId::Pages));
  }

  void labelsHaveATransparentGround() {
    for (auto* label : window_->findChildren<larkbox::app::Label*>()) {
      // With automatic filling on, a label would paint its own ground over the picture it lies on.
      QVERIFY2(!label->autoFillBackground(), qPrintable(label->objectName()));
    }
    // The squad label lies over the squad plate, and above it.
    QWidget* plate = window_->controlWidget(ControlId::SquadPlate);
    QWidget* label = window_->controlWidget(ControlId::SquadButton);
    // The two rectangles can be compared directly because both are in window coordinates.
    // childAt() then gives the topmost control at the label's centre, which fails if the plate is
    // stacked above the label.
    QVERIFY(plate->geometry().contains(label->geometry()));
    QCOMPARE(window_->childAt(centreInWindow(*window_, ControlId::SquadButton)), label);
  }

  // These are the sizes of the pictures themselves, not of the boxes that show them. QSize() is
  // invalid (-1 by -1) and stands for "no picture".
  void picturesAreEmbedded_data() {
    QTest::addColumn<ControlId>("control");
    QTest::addColumn<QSize>("pictureSize");
    QTest::newRow("power switch") << ControlId::PowerSwitch << QSize(82, 64);
    QTest::newRow("overview plate") << ControlId::OverviewButton << QSize(339, 100);
    QTest::newRow("squad plate") << ControlId::SquadPlate << QSize(340, 100);
    QTest::newRow("tools plate") << ControlId::ToolsButton << QSize(339, 102);
    QTest::newRow("about plate") << ControlId::AboutButton << QSize(339, 98);
    QTest::newRow("avatar, empty until loaded") << ControlId::Avatar << QSize();
  }
  void picturesAreEmbedded() {
    QFETCH(ControlId, control);
    QFETCH(QSize, pictureSize);
    auto* box = qobject_cast<larkbox::app::PictureBox*>(window_->controlWidget(control));
    QVERIFY(box);
    // A null pixmap reports 0 by 0 and not the invalid size, so the marker from the data row is
    // translated first.
    QCOMPARE(box->pixmap().size(), pictureSize.isValid() ? pictureSize : QSize(0, 0));
  }

  void skin() {
    QVERIFY(window_->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The fixed sizes below hold only at scale 1. Equal minimum and maximum sizes keep the window
    // from being resized.
    QCOMPARE(window_->scale(), 1.0);
    QCOMPARE(window_->size(), QSize(621, 742));
    QCOMPARE(window_->minimumSize(), QSize(621, 742));
    QCOMPARE(window_->maximumSize(), QSize(621, 742));
    QCOMPARE(window_->windowTitle(), QStringLiteral("云雀盒~v1.0"));
    QVERIFY(!window_->windowIcon().isNull());
    // The background picture covers the window: the title area is not the plain
    // ground painted when the picture is missing, and not uniform.
    const QImage shot = window_->grab().toImage();
    QVERIFY(shot.pixelColor(300, 20) != QColor(0x20, 0x20, 0x28));
    // One differing pair is enough, so a picture that happens to have the same colour at two of
    // the points still passes.
    QVERIFY(shot.pixelColor(300, 20) != shot.pixelColor(300, 100) ||
            shot.pixelColor(10, 600) != shot.pixelColor(600, 600));
  }

  void titleAreaDragsTheWindow() {
    const QPoint start = window_->pos();
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    // The event is built by hand so that it reports the left button as held during the move. A
    // move is not caused by a button, hence NoButton for the first of the two button arguments.
    QMouseEvent move(QEvent::MouseMove, QPointF(250, 40), window_->mapToGlobal(QPointF(250, 40)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &move);
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 40));
    // Either the window system moved it (a real display) or we did (offscreen).
    if (window_->windowHandle()->startSystemMove()) QSKIP("the window system moves the window");
    // The pointer went from (200, 10) to (250, 40), so the window must have moved by (50, 30).
    QCOMPARE(window_->pos(), start + QPoint(50, 30));
  }

  void currentPage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("shown");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("3, the start page again") << 3 << 3;
    QTest::newRow("4") << 4 << 4;
    // A page outside 1 to 4 changes nothing, so the start page 3 stays.
    QTest::newRow("0 is ignored") << 0 << 3;
    QTest::newRow("5 is ignored") << 5 << 3;
    QTest::newRow("-1 is ignored") << -1 << 3;
  }
  void currentPage() {
    QFETCH(int, page);
    QFETCH(int, shown);
    // The rows with ignored pages expect 3, which means something only if the window really starts
    // there.
    QCOMPARE(window_->currentPage(ControlId::Pages), 3);
    window_->setCurrentPage(ControlId::Pages, page);
    QCOMPARE(window_->currentPage(ControlId::Pages), shown);
    // Exactly the controls of the shown page are on screen; those on the window
    // itself stay as they were.
    auto* tab = qobject_cast<QStackedWidget*>(window_->controlWidget(ControlId::Pages));
    for (const ControlRow& row : larkbox::layoutTable()) {
      QWidget* control = window_->controlWidget(row.id);
      if (control == nullptr) continue;  // the non-visual archive component
      const int onPage = pageOf(control, tab);
      // A control on the window keeps its start visibility; one on a page shows just when its page
      // is in front. This relies on no page control being hidden at the start: a new row of that
      // sort would fail here and need its own case.
      const bool expected = onPage == 0 ? row.visibleAtStart : onPage == shown;
      QVERIFY2(control->isVisible() == expected, std::string(row.name).c_str());
    }
  }

  // Setting a page on a control without pages does nothing, and asking for one gives 0, which no
  // real page has.
  void currentPageOfOtherControls() {
    window_->setCurrentPage(ControlId::NameBox, 1);
    QCOMPARE(window_->currentPage(ControlId::Pages), 3);
    QCOMPARE(window_->currentPage(ControlId::NameBox), 0);
  }

  void captionRoundTrip_data() {
    QTest::addColumn<ControlId>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("figure") << ControlId::Rounds << "1234"
                            << "1234";
    QTest::newRow("Chinese") << ControlId::Updated << "2018年1月1日"
                             << "2018年1月1日";
    QTest::newRow("line breaks kept") << ControlId::SquadHint << "甲\r\n乙"
                                      << "甲\r\n乙";
    QTest::newRow("empty") << ControlId::SquadKda << ""
                           << "";
    // An edit box has no caption, so the answer is empty even after one was set; its text goes
    // through setContent() and content().
    QTest::newRow("not a label") << ControlId::NameBox << "x"
                                 << "";
  }
  void captionRoundTrip() {
    QFETCH(ControlId, control);
    QFETCH(QString, caption);
    QFETCH(QString, readBack);
    window_->setCaption(control, gbk(caption));
    QCOMPARE(utf8(window_->caption(control)), readBack);
  }

  // The widget gets plain line feeds while caption() still returns the original pair, so the
  // caption cannot be read back from the QLabel alone.
  void shownLabelTextDropsCarriageReturns() {
    window_->setCaption(ControlId::SquadHint, gbk("甲\r\n乙"));
    QCOMPARE(qobject_cast<QLabel*>(window_->controlWidget(ControlId::SquadHint))->text(),
             QStringLiteral("甲\n乙"));
  }

  void contentRoundTrip() {
    auto* box = qobject_cast<QLineEdit*>(window_->controlWidget(ControlId::NameBox));
    QCOMPARE(window_->content(ControlId::NameBox), gbk("请输入游戏ID点击头像查询..."));
    window_->setContent(ControlId::NameBox, gbk("玩家_Player1"));
    QCOMPARE(utf8(window_->content(ControlId::NameBox)), QStringLiteral("玩家_Player1"));
    QCOMPARE(box->text(), QStringLiteral("玩家_Player1"));
    // Characters GBK cannot hold come back as "?".
    box->setText(QStringLiteral("a😀b"));
    QCOMPARE(window_->content(ControlId::NameBox), Text("a?b"));
    // A label has no content and gives empty text.
    QCOMPARE(window_->content(ControlId::RoundsCaption), Text());
  }

  // Enter in the name box starts what the avatar's click starts (the binding at that
  // moment), types nothing and is no click on the box itself.
  void enterInTheNameBoxIsAClickOnTheAvatar() {
    auto* box = qobject_cast<QLineEdit*>(window_->controlWidget(ControlId::NameBox));
    window_->setContent(ControlId::NameBox, gbk("LarkHunter"));
    int lookUps = 0;
    int boxClicks = 0;
    window_->onClick(ControlId::Avatar, [&] { ++lookUps; });
    window_->onClick(ControlId::NameBox, [&] { ++boxClicks; });
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(lookUps, 1);
    // Return and the keypad's Enter are different keys to Qt, so both have to be handled.
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(lookUps, 2);
    QCOMPARE(box->text(), QStringLiteral("LarkHunter"));
    QCOMPARE(boxClicks, 0);
    window_->onClick(ControlId::Avatar, nullptr);
    // With the avatar unbound the key has nothing to start, and the count stays at 2.
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(lookUps, 2);
  }

  // With the program's own bindings, Enter starts the overview look-up: here on the
  // statistics service (no key in an empty settings folder), whose closed port leaves
  // the figures empty.
  void enterInTheNameBoxStartsTheLookUp() {
    // Declared before the program window so that it is destroyed after it: the folder must still
    // exist while the program can use it.
    QTemporaryDir settings;
    ProgramConstants constants = testConstants();
    constants.settingsFolder = settings.path().toStdString();
    larkbox::app::ProgramWindow program(constants, session_);
    MainWindow& window = program.window();
    // A placeholder, so that the empty caption at the end proves the look-up cleared it.
    window.setCaption(ControlId::Rounds, gbk("x"));
    window.setContent(ControlId::NameBox, gbk("LarkHunter"));
    QTest::keyClick(window.controlWidget(ControlId::NameBox), Qt::Key_Return);
    // keyClick() delivers the key before it returns, so the work must already be under way here.
    QVERIFY(program.busy());  // running off the window's thread
    // qWaitFor keeps the event loop running, so results can be handed back to the window's thread
    // while the test waits, for at most ten seconds.
    QVERIFY(QTest::qWaitFor([&program] { return program.backgroundIdle(); }, 10000));
    QCOMPARE(window.caption(ControlId::Rounds), Text());
  }

  void visibility() {
    QVERIFY(!window_->visible(ControlId::AvatarLink));
    window_->setVisible(ControlId::AvatarLink, true);
    QVERIFY(window_->visible(ControlId::AvatarLink));
    QVERIFY(window_->controlWidget(ControlId::AvatarLink)->isVisible());
    QVERIFY(!window_->visible(ControlId::Archive));
    // Nothing is checked afterwards; the call only has to return without failing.
    window_->setVisible(ControlId::Archive, true);  // no form: ignored
  }

  void pictureFromBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("PNG") << pictureFile("PNG") << QSize(16, 8);
    QTest::newRow("JPEG") << pictureFile("JPG") << QSize(16, 8);
    QTest::newRow("empty") << QByteArray() << QSize(0, 0);
    QTest::newRow("not an image") << QByteArray("<html>404</html>") << QSize(0, 0);
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes in all, so 30
    // bytes end inside the header's checksum.
    QTest::newRow("cut-off PNG") << pictureFile("PNG").left(30) << QSize(0, 0);
    QTest::newRow("zero bytes") << QByteArray(100, '\0') << QSize(0, 0);
  }
  void pictureFromBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    auto* avatar =
        qobject_cast<larkbox::app::PictureBox*>(window_->controlWidget(ControlId::Avatar));
    // The length is given explicitly because picture data contains zero bytes, which would end a
    // plain C string.
    window_->setPicture(ControlId::Avatar, Bytes(bytes.constData(), bytes.size()));
    QCOMPARE(avatar->pixmap().size(), shown);
    avatar->repaint();  // painting an empty box must not fail either
    // The next valid picture replaces whatever is shown.
    const QByteArray next = pictureFile("PNG");
    window_->setPicture(ControlId::Avatar, Bytes(next.constData(), next.size()));
    QCOMPARE(avatar->pixmap().size(), QSize(16, 8));
    // A picture for a control that is not a picture box is ignored.
    window_->setPicture(ControlId::RoundsCaption, Bytes(next.constData(), next.size()));
  }

  void clickRunsTheBoundHandler_data() {
    QTest::addColumn<ControlId>("control");
    QTest::newRow("label") << ControlId::FeedbackLink;
    QTest::newRow("picture box") << ControlId::Avatar;
    QTest::newRow("edit box") << ControlId::NameBox;
    QTest::newRow("squad label over the plate") << ControlId::SquadButton;
    QTest::newRow("figure label") << ControlId::Rounds;
  }
  void clickRunsTheBoundHandler() {
    QFETCH(ControlId, control);
    const ControlId name = control;
    int first = 0;
    int second = 0;
    // The figure label lies on page 1 and the window starts on page 3. A click goes to whatever is
    // on top, so its page has to be in front; the other controls are reachable with this page
    // shown too.
    window_->setCurrentPage(ControlId::Pages, 1);
    window_->onClick(name, [&] { ++first; });
    clickAt(*window_, centreInWindow(*window_, name));
    QCOMPARE(first, 1);
    // A later binding replaces the earlier one.
    window_->onClick(name, [&] { ++second; });
    clickAt(*window_, centreInWindow(*window_, name));
    QCOMPARE(first, 1);
    QCOMPARE(second, 1);
    // A null handler unbinds.
    window_->onClick(name, nullptr);
    clickAt(*window_, centreInWindow(*window_, name));
    QCOMPARE(second, 1);
  }

  void buttonClick() {
    int clicks = 0;
    // The preset buttons are on page 2 and cannot be hit while page 3 is shown.
    window_->setCurrentPage(ControlId::Pages, 2);
    window_->onClick(ControlId::Preset1Install, nullptr);
    window_->onClick(ControlId::Preset2Install, [&] { ++clicks; });
    clickAt(*window_, centreInWindow(*window_, ControlId::Preset2Install));
    QCOMPARE(clicks, 1);
    // The first button has no handler, so the count stays at 1; this also shows that the
    // neighbour's handler does not answer for it.
    clickAt(*window_, centreInWindow(*window_, ControlId::Preset1Install));
    QCOMPARE(clicks, 1);
  }

  void squadPlateRimDoesNothing() {
    int squad = 0;
    int plate = 0;
    window_->onClick(ControlId::SquadButton, [&] { ++squad; });
    // The plate gets a counter of its own, to show that the clicks on the rim do arrive but do not
    // reach the squad handler.
    window_->onClick(ControlId::SquadPlate, [&] { ++plate; });
    // Window area of the label: x 128 to 231, y 128 to 159.
    clickAt(*window_, QPoint(124, 124));  // the plate's rim, outside the label
    clickAt(*window_, QPoint(235, 163));
    QCOMPARE(squad, 0);
    QCOMPARE(plate, 2);
    // The label's first and last pixels: 128 + 104 - 1 = 231 across and 128 + 32 - 1 = 159 down.
    // The plate's count stays at 2, so a click on the label does not pass through to the plate
    // below.
    clickAt(*window_, QPoint(128, 128));
    clickAt(*window_, QPoint(231, 159));
    QCOMPARE(squad, 2);
    QCOMPARE(plate, 2);
  }

  void pressAndReleaseMustBothBeInside() {
    int clicks = 0;
    window_->onClick(ControlId::FeedbackLink, [&] { ++clicks; });
    const QPoint inside = centreInWindow(*window_, ControlId::FeedbackLink);
    QTest::mousePress(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, inside);
    // Qt sends the release to the control that got the press, even when the pointer has left it,
    // so the control itself must check the position.
    QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QCOMPARE(clicks, 0);
    QTest::mouseClick(window_->windowHandle(), Qt::RightButton, Qt::NoModifier, inside);
    QCOMPARE(clicks, 0);
  }

  void createdEventRunsOnce() {
    MainWindow window(testConstants().microblogUrl);
    int created = 0;
    window.onCreated([&] {
      ++created;
      // The created event comes before the window is shown. A failing QVERIFY leaves only this
      // lambda, but the test is still marked as failed.
      QVERIFY(!window.isVisible());
    });
    window.raiseCreated();
    QCOMPARE(created, 1);
  }

  void aboutPageNamesTheMicroblog() {
    ProgramConstants constants = testConstants();
    // The constructor expects GBK, so an address with Chinese characters shows whether it reaches
    // the caption in the right encoding.
    constants.microblogUrl = larkbox::utf8ToGbk("微博.example/云雀");
    MainWindow window(constants.microblogUrl);
    QCOMPARE(utf8(window.caption(ControlId::MicroblogLine)),
             QStringLiteral("Weibo:微博.example/云雀 谢谢关注"));
  }

  // The boxes the handlers show: the title "信息：", the text, the buttons, the
  // answer they give and their owner: the window, but for the exit confirmation, which
  // stands on its own.
  void messageBoxes_data() {
    QTest::addColumn<larkbox::MessageKind>("kind");
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<larkbox::MessageAnswer>("answer");
    QTest::addColumn<bool>("owned");
    using larkbox::MessageAnswer;
    using larkbox::MessageKind;
    QTest::newRow("information") << MessageKind::Information << true << QStringList{"确定"}
                                 << MessageAnswer::Ok << true;
    QTest::newRow("question, 确定") << MessageKind::Question << true << QStringList{"取消", "确定"}
                                    << MessageAnswer::Ok << true;
    QTest::newRow("question, Esc") << MessageKind::Question << false << QStringList{"取消", "确定"}
                                   << MessageAnswer::Cancel << true;
    QTest::newRow("exit question, Esc")
        << MessageKind::ExitQuestion << false << QStringList{"取消", "确定"}
        << MessageAnswer::Cancel << false;
  }
  void messageBoxes() {
    QFETCH(larkbox::MessageKind, kind);
    QFETCH(bool, pressOk);
    QFETCH(QStringList, buttons);
    QFETCH(larkbox::MessageAnswer, answer);
    QFETCH(bool, owned);
    QString title;
    QString text;
    QStringList seenButtons;
    QString defaultButton;
    QWidget* owner = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    // showMessage() blocks in an event loop of its own, so the timer is started first and fires
    // inside that loop. It copies what it sees into the locals and then closes the box, which lets
    // showMessage() return.
    QTimer::singleShot(50, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      title = box->windowTitle();
      text = box->text();
      for (QAbstractButton* button : box->buttons()) seenButtons << button->text();
      defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
      owner = box->parentWidget();
      modality = box->windowModality();
      if (pressOk) {
        box->button(QMessageBox::Ok)->click();
      } else {
        // Escape takes the way out without pressing a button directly; for both questions it must
        // count as Cancel.
        QTest::keyClick(box, Qt::Key_Escape);
      }
    });
    QCOMPARE(window_->showMessage(gbk("方案1已安装"), kind), answer);
    // The order of the buttons depends on the platform's style. Sorting puts 取消 before 确定, the
    // order used in the data rows.
    seenButtons.sort();
    QCOMPARE(title, QStringLiteral("信息："));
    QCOMPARE(text, QStringLiteral("方案1已安装"));
    QCOMPARE(seenButtons, buttons);
    // Enter on a question therefore cancels, and confirming takes a deliberate choice.
    if (kind != larkbox::MessageKind::Information) QCOMPARE(defaultButton, QStringLiteral("取消"));
    QCOMPARE(owner, owned ? static_cast<QWidget*>(window_.get()) : nullptr);
    // Even the box without an owner blocks the whole program until it is answered.
    QCOMPARE(modality, Qt::ApplicationModal);
  }

  void secretDialog_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("确定") << true;
    QTest::newRow("取消") << false;
  }
  void secretDialog() {
    QFETCH(bool, accept);
    // Starts as Normal, so the check for Password fails if the timer's code never gets as far as
    // reading the field.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString prompt;
    QWidget* owner = nullptr;
    // Same pattern as for the message boxes: askForSecret() blocks, and this code runs inside its
    // event loop, types the key and presses a button.
    QTimer::singleShot(50, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      QVERIFY(dialog);
      owner = dialog->parentWidget();
      QCOMPARE(dialog->windowTitle(), QStringLiteral("信息："));
      prompt = dialog->findChild<QLabel*>()->text();
      auto* field = dialog->findChild<QLineEdit*>("secret");
      QVERIFY(field);
      echo = field->echoMode();
      QTest::keyClicks(field, QStringLiteral("key-123"));
      for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == (accept ? QStringLiteral("确定") : QStringLiteral("取消")))
          button->click();
      }
    });
    const std::optional<Text> entered = window_->askForSecret(gbk("请输入密钥"));
    QCOMPARE(prompt, QStringLiteral("请输入密钥"));
    QCOMPARE(owner, static_cast<QWidget*>(window_.get()));
    QCOMPARE(echo, QLineEdit::Password);
    // The key is typed in both cases, so cancelling must drop what was entered and give no value,
    // which differs from an empty text.
    QCOMPARE(entered.has_value(), accept);
    if (accept) QCOMPARE(*entered, Text("key-123"));
  }

  // The shared cut is the one Qt's own proportional scaling gives, centred.
  void coveringCutMatchesQtScaling_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("area");
    // Here 927 * 621 / 742 gives 775, so the cut is 775 by 927 with its left edge at (1920 - 775)
    // / 2 = 572 and its top at 0.
    QTest::newRow("the background and the window") << QSize(1920, 927) << QSize(621, 742);
    // The width is the limit here: 300 * 480 / 640 = 225, so the cut is 300 by 225 and starts at
    // (1000 - 225) / 2 = 387 from the top.
    QTest::newRow("a tall picture in a wide area") << QSize(300, 1000) << QSize(640, 480);
    QTest::newRow("same proportions") << QSize(1242, 1484) << QSize(621, 742);
    QTest::newRow("odd leftovers") << QSize(101, 51) << QSize(10, 10);
  }
  void coveringCutMatchesQtScaling() {
    QFETCH(QSize, picture);
    QFETCH(QSize, area);
    // Fitting the window's area into the picture, and not the other way round, gives the largest
    // part of the picture with the window's proportions.
    const QSize clip = area.scaled(picture, Qt::KeepAspectRatio);
    const larkbox::Rect cut =
        larkbox::coveringCut({picture.width(), picture.height()}, {area.width(), area.height()});
    QCOMPARE(
        QRect(cut.left, cut.top, cut.width, cut.height),
        QRect(QPoint((picture.width() - clip.width()) / 2, (picture.height() - clip.height()) / 2),
              clip));
  }

  // The window reads the part of the scene it shows from background_cut.jpg, cut from
  // background.jpg block by block: the same pixels as the whole scene's decoding, at
  // every scale of the window (the drawing tool must have cut it from this scene).
  void backgroundCutShowsTheScene_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("100 %") << QSize(621, 742);
    // The window is 1113 high and the scene only 927, so this row covers enlarging.
    QTest::newRow("150 %, the cut enlarged") << QSize(932, 1113);
    QTest::newRow("200 %") << QSize(1242, 1484);
    QTest::newRow("fitted to a small screen") << QSize(586, 700);
  }
  void backgroundCutShowsTheScene() {
    QFETCH(QSize, window);
    // The folder comes from the build as a string literal and is joined at compile time; the full
    // scene must be there when the test runs.
    const QString scene = QStringLiteral(LARKBOX_PICTURES_DIR "/background.jpg");
    QVERIFY(QFile::exists(scene));
    const QImage fromScene = larkbox::app::readCoveringPicture(scene, window);
    // Checked first because two failed reads give two null images, which would compare as equal.
    QCOMPARE(fromScene.size(), window);
    QCOMPARE(larkbox::app::readCoveringPicture(larkbox::app::backgroundPicturePath(), window),
             fromScene);
  }

  // The background's in-place stretch (layout/picture_fit.h) gives exactly the pixels of Qt's own
  // fast scaling, for shrinking in one or both directions and for odd sizes.
  void stretchInPlaceMatchesQtScaling_data() {
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    // The cut worked out for the background above, 775 by 927, brought to the window's size.
    QTest::newRow("the background's cut to the window") << QSize(775, 927) << QSize(621, 742);
    QTest::newRow("same size") << QSize(40, 30) << QSize(40, 30);
    QTest::newRow("narrower only") << QSize(97, 13) << QSize(31, 13);
    QTest::newRow("lower only") << QSize(13, 97) << QSize(13, 31);
    QTest::newRow("to one pixel") << QSize(9, 7) << QSize(1, 1);
    QTest::newRow("odd factors") << QSize(1001, 333) << QSize(999, 7);
  }
  void stretchInPlaceMatchesQtScaling() {
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QImage source(from, QImage::Format_RGB32);
    for (int y = 0; y < from.height(); ++y) {
      // The colour depends on both coordinates, so a pixel taken from a neighbouring row or column
      // shows up as a difference.
      for (int x = 0; x < from.width(); ++x)
        source.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    }
    // The fast transformation picks existing pixels without blending them, which is why the
    // results can be compared exactly.
    const QImage expected = source.scaled(to, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(from.width()) * from.height());
    for (int y = 0; y < from.height(); ++y) {
      // Copied row by row, so that the buffer holds the rows back to back whatever the image's own
      // bytes per line are.
      std::memcpy(&pixels[static_cast<std::size_t>(y) * from.width()], source.constScanLine(y),
                  static_cast<std::size_t>(from.width()) * 4);
    }
    larkbox::stretchInPlace(pixels.data(), {from.width(), from.height()},
                            {to.width(), to.height()});
    // The result lies packed at the front of the same buffer, with the new width as row length:
    // going from 97 to 31 wide, the second row starts at pixel 31 and not at 97. QImage only
    // refers to this memory, so the buffer must live until the comparison is done.
    const QImage stretched(reinterpret_cast<const uchar*>(pixels.data()), to.width(), to.height(),
                           to.width() * 4, QImage::Format_RGB32);
    QCOMPARE(stretched, expected);
  }

 private:
  // One object serves the whole test run, unlike the window, which init() replaces for every case.
  larkbox::LookUpSession session_;
  std::unique_ptr<MainWindow> window_;
};

// Supplies main() with the QApplication that widgets need. The include after it brings in the
// generated meta-object code, since a Q_OBJECT class declared in a source file has no header for
// it.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
