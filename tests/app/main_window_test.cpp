// The real window, offscreen: every control of the layout, page switching, the
// control operations the handlers use, click binding and the skin.
#include <QBuffer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QWindow>
#include <memory>

#include "app/controls.h"
#include "app/main_window.h"
#include "stats/lookup_session.h"
#include "tests/app/offline_constants.h"
#include "text/gbk.h"

using larkbox::Bytes;
using larkbox::MainWindow;
using larkbox::ProgramConstants;
using larkbox::Text;

namespace {

ProgramConstants testConstants() { return larkbox::offlineConstants(); }

QString utf8(const Text& gbk) { return QString::fromStdString(larkbox::gbkToUtf8(gbk)); }
Text gbk(const QString& text) { return larkbox::utf8ToGbk(text.toStdString()); }

QString kindOf(const QObject* control) {
  if (qobject_cast<const larkbox::Label*>(control)) return "label";
  if (qobject_cast<const larkbox::PictureBox*>(control)) return "picture";
  if (qobject_cast<const larkbox::EditBox*>(control)) return "edit";
  if (qobject_cast<const larkbox::GroupBox*>(control)) return "group";
  if (qobject_cast<const larkbox::Button*>(control)) return "button";
  if (qobject_cast<const QStackedWidget*>(control)) return "tab";
  if (!control->isWidgetType()) return "archive";
  return "other";
}

// Which page of Tab a control sits on (1 to 4), 0 when it is not on a page.
int pageOf(const QWidget* control, const QStackedWidget* tab) {
  for (const QWidget* w = control; w != nullptr; w = w->parentWidget()) {
    if (w->parentWidget() == tab) return tab->indexOf(const_cast<QWidget*>(w)) + 1;
  }
  return 0;
}

// One row of the layout: where a control is, what it says and how it looks.
struct Row {
  const char* name;
  const char* kind;
  const char* parent;  // "window", "page", or a group box's name
  int page;            // 0: directly on the window
  QRect geometry;      // relative to the parent
  const char* caption;
  bool visibleAtStart;
  const char* face = "";  // "宋体" or "微软雅黑"; empty: no text style
  int pixelSize = 0;
  bool bold = false;
  QRgb colour = 0;
};

const char* const kAboutText =
    "一时兴起做的软件 也打发了一下时间\r\n\r\n"
    "用于开黑查ID是否萌新或者像我一样的菜鸡\r\n\r\n"
    "技术不到位 只能做这些 一些没用的数据也懒得加(其实是不会..)\r\n\r\n"
    "一般没什么更新 主要还是侧重优化工具这一块\r\n\r\n"
    "更新不会自动 关注steam个人主页 会有更新情况\r\n\r\n"
    "优化工具不会修改游戏内存/数据不会有任何影响";
const char* const kAdviceText =
    "这里推荐方案2 我是笔记本1050 用的方案2 稳定70±FPS\r\n\r\n"
    "高配也可以用。  低配的话直接用方案一把\r\n\r\n"
    "不影响游戏数据 不修改内存\r\n\r\n"
    "另外这个优化会默认把所有特效开到最低或最低来保证流畅性\r\n\r\n"
    "配置可以的 可以选择行调整 抗锯齿 纹理  可视距离 其他的对特效影响不大 毕竟电子竞技不需要视力";

const std::vector<Row>& layout() {
  static const std::vector<Row> rows = {
      // Directly on the window.
      {"图片框EX1", "picture", "window", 0, {578, 0, 44, 35}, "", true},
      {"ID", "edit", "window", 0, {8, 32, 472, 72}, "请输入游戏ID点击头像查询...", true, "微软雅黑", 20, true, 0xFF5080},
      {"图片框EX2", "picture", "window", 0, {496, 40, 120, 120}, "", true},
      {"标签EX22", "label", "window", 0, {528, 160, 88, 16}, "下载头像", false, "宋体", 12, false, 0x00FFFF},
      {"战绩总览", "picture", "window", 0, {0, 120, 120, 48}, "", true},
      {"SQDUO", "picture", "window", 0, {120, 120, 120, 48}, "", true},
      {"标签EX11", "label", "window", 0, {128, 128, 104, 32}, "", true, "宋体", 12, false, 0x000000},
      {"SOLO", "picture", "window", 0, {240, 120, 120, 48}, "", true},
      {"DUO", "picture", "window", 0, {360, 120, 120, 48}, "", true},
      {"Tab", "tab", "window", 0, {0, 176, 720, 536}, "", true, "宋体", 12, false, 0x000000},
      {"标签EX23", "label", "window", 0, {3, 720, 104, 16}, "问题反馈", true, "宋体", 12, false, 0xFFFFFF},
      {"标签EX24", "label", "window", 0, {136, 720, 256, 16}, "reshade色彩锐化插件视频教程", true, "宋体", 12, false, 0xFF00FF},
      {"标签EX5", "label", "window", 0, {416, 714, 199, 24}, "By:qelbrunix   点击加我steam", true, "宋体", 12, false, 0x0000FF},
      // Page 1.
      {"分组框EX1", "group", "page", 1, {8, 8, 600, 528}, "生涯数据(当前赛季)", true, "宋体", 12, false, 0x000000},
      {"标签EX3", "label", "分组框EX1", 1, {8, 40, 56, 32}, "场次：", true, "宋体", 12, false, 0x000000},
      {"标签EX4", "label", "分组框EX1", 1, {8, 77, 56, 32}, "吃鸡：", true, "宋体", 12, false, 0x000000},
      {"标签EX6", "label", "分组框EX1", 1, {8, 114, 56, 32}, "前十：", true, "宋体", 12, false, 0x000000},
      {"标签EX1", "label", "分组框EX1", 1, {6, 152, 56, 32}, "总击杀：", true, "宋体", 12, false, 0x000000},
      {"标签EX7", "label", "分组框EX1", 1, {320, 32, 72, 32}, "最高排名：", true, "宋体", 12, false, 0x000000},
      {"标签EX8", "label", "分组框EX1", 1, {320, 80, 72, 32}, "rank最高：", true, "宋体", 12, false, 0x000000},
      {"标签EX2", "label", "分组框EX1", 1, {289, 495, 72, 32}, "更新时间：", true, "宋体", 12, false, 0x000000},
      {"标签EX20", "label", "分组框EX1", 1, {32, 376, 520, 48}, "仅用作开黑查询ID是否萌新", true, "宋体", 12, false, 0x000000},
      {"场次", "label", "page", 1, {48, 48, 88, 40}, "0", true, "微软雅黑", 18, true, 0xFF8000},
      {"吃鸡数", "label", "分组框EX1", 1, {40, 73, 88, 40}, "0", true, "微软雅黑", 18, true, 0xFF8000},
      {"前十", "label", "分组框EX1", 1, {40, 112, 88, 40}, "0", true, "微软雅黑", 18, true, 0xFF8000},
      {"总击杀", "label", "分组框EX1", 1, {40, 149, 88, 40}, "0", true, "微软雅黑", 18, true, 0xFF8000},
      {"最高排名", "label", "分组框EX1", 1, {392, 24, 88, 40}, "0", true, "微软雅黑", 18, true, 0xFF8000},
      {"rank最高", "label", "分组框EX1", 1, {392, 72, 88, 40}, "0", true, "微软雅黑", 18, true, 0xFF8000},
      {"更新时间", "label", "分组框EX1", 1, {360, 488, 232, 40}, "0", true, "微软雅黑", 18, true, 0xFF8000},
      // Page 2.
      {"分组框EX3", "group", "page", 2, {8, 16, 256, 248}, "方案1(推荐低配)", true, "宋体", 12, false, 0x000000},
      {"标签EX12", "label", "分组框EX3", 2, {16, 32, 224, 176},
       "声音省道定位强化\r\n阴影质量降低\r\n图像色彩最佳化\r\nDirectX最佳化Pro\r\n内存最佳化\r\n降低渲染分辨率",
       true, "微软雅黑", 14, true, 0x000000},
      {"按钮EX1", "button", "分组框EX3", 2, {184, 216, 64, 24}, "otmk", true, "宋体", 12, false, 0x0000FF},
      {"分组框EX4", "group", "page", 2, {320, 16, 256, 248}, "方案2(推荐中配)", true, "宋体", 12, false, 0x000000},
      {"标签EX18", "label", "分组框EX4", 2, {16, 32, 224, 176},
       "声音省道定位强化\r\n图像色彩最佳化\r\nDirectX最佳化Pro\r\nCPU/GPU利用率增强\r\nCPU减轻GPU负荷",
       true, "微软雅黑", 14, true, 0x000000},
      {"按钮EX2", "button", "分组框EX4", 2, {184, 216, 64, 24}, "otmk", true, "宋体", 12, false, 0x0000FF},
      {"标签EX19", "label", "page", 2, {16, 280, 592, 232}, kAdviceText, true, "微软雅黑", 16, true, 0x0000FF},
      // Page 3.
      {"标签EX16", "label", "page", 3, {24, 16, 568, 496}, kAboutText, true, "微软雅黑", 18, true, 0x000000},
      {"标签EX17", "label", "page", 3, {120, 400, 368, 48}, "Weibo:weibo.example/larkbox 谢谢关注", true, "微软雅黑", 18, true, 0x0000FF},
      // Page 4.
      {"分组框EX2", "group", "page", 4, {8, 8, 608, 528}, "组排", true, "宋体", 12, false, 0x000000},
      {"标签EX9", "label", "分组框EX2", 4, {16, 40, 56, 32}, "场次：", true, "宋体", 12, false, 0x000000},
      {"标签EX10", "label", "分组框EX2", 4, {16, 88, 56, 32}, "前十：", true, "宋体", 12, false, 0x000000},
      {"标签EX13", "label", "分组框EX2", 4, {16, 136, 56, 32}, "吃鸡：", true, "宋体", 12, false, 0x000000},
      {"标签EX14", "label", "分组框EX2", 4, {16, 184, 56, 32}, "单场最高击杀：", true, "宋体", 12, false, 0x000000},
      {"标签EX15", "label", "分组框EX2", 4, {16, 232, 56, 32}, "KDA：", true, "宋体", 12, false, 0x000000},
      {"场次1", "label", "分组框EX2", 4, {72, 32, 88, 40}, "0", true, "微软雅黑", 18, true, 0xFF8000},
      {"sq前十", "label", "分组框EX2", 4, {72, 80, 88, 40}, "0", true, "微软雅黑", 18, true, 0xFF8000},
      {"sq吃鸡", "label", "分组框EX2", 4, {72, 128, 88, 40}, "0", true, "微软雅黑", 18, true, 0xFF8000},
      {"sq最大击杀", "label", "分组框EX2", 4, {72, 176, 88, 40}, "0", true, "微软雅黑", 18, true, 0xFF8000},
      {"sqkda", "label", "分组框EX2", 4, {72, 224, 88, 40}, "0", true, "微软雅黑", 18, true, 0xFF8000},
      {"标签EX21", "label", "分组框EX2", 4, {104, 368, 392, 80}, "没出来的话再点击一次SQUAD即可", true, "宋体", 12, false, 0x000000},
  };
  return rows;
}

// The caption a control shows: label caption, group title, button text, edit content.
QString captionOf(const MainWindow& window, const QObject* control) {
  const std::string name = control->objectName().toStdString();
  if (qobject_cast<const larkbox::Label*>(control)) return utf8(window.caption(name));
  if (qobject_cast<const larkbox::EditBox*>(control)) return utf8(window.content(name));
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  if (auto* button = qobject_cast<const QPushButton*>(control)) return button->text();
  return {};
}

QColor textColour(const QWidget* control) {
  if (qobject_cast<const QLineEdit*>(control)) return control->palette().color(QPalette::Text);
  if (qobject_cast<const QPushButton*>(control)) return control->palette().color(QPalette::ButtonText);
  return control->palette().color(QPalette::WindowText);
}

// A left click through the window system, so that it reaches whatever control lies
// on top at that point of the window.
void clickAt(MainWindow& window, QPoint point) {
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
}

QPoint centreInWindow(MainWindow& window, std::string_view name) {
  QWidget* control = window.findControlWidget(name);
  return control->mapTo(&window, control->rect().center());
}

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

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window_ = std::make_unique<MainWindow>(testConstants(), session_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() { window_.reset(); }

  void everyControlIsListed() {
    // The table above is the whole layout: no named control is missing from it and
    // the window has nothing else besides the skin's own window buttons.
    QStringList expected;
    for (const Row& row : layout()) expected << QString::fromUtf8(row.name);
    expected << "ZIP压缩1";
    QStringList found;
    for (QObject* child : window_->findChildren<QObject*>()) {
      const QString name = child->objectName();
      if (name.isEmpty() || name.startsWith("Tab.page") || name.startsWith("窗口EX1.") ||
          name.startsWith("qt_")) {
        continue;
      }
      found << name;
    }
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
  }

  void control_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < static_cast<int>(layout().size()); ++i) {
      QTest::newRow(layout()[i].name) << i;
    }
  }
  void control() {
    QFETCH(int, index);
    const Row& row = layout()[index];
    auto* tab = qobject_cast<QStackedWidget*>(window_->findControlWidget("Tab"));
    QVERIFY(tab);
    QWidget* control = window_->findControlWidget(row.name);
    QVERIFY2(control, row.name);

    QCOMPARE(kindOf(control), QString::fromUtf8(row.kind));
    QCOMPARE(pageOf(control, tab), row.page);
    const QString parent = QString::fromUtf8(row.parent);
    if (parent == "window") {
      QCOMPARE(control->parentWidget(), window_.get());
    } else if (parent == "page") {
      QCOMPARE(control->parentWidget()->parentWidget(), tab);
    } else {
      QCOMPARE(control->parentWidget()->objectName(), parent);
    }
    QCOMPARE(control->geometry(), row.geometry);
    QCOMPARE(captionOf(*window_, control), QString::fromUtf8(row.caption));
    QCOMPARE(!control->isHidden(), row.visibleAtStart);
    QCOMPARE(window_->visible(row.name), row.visibleAtStart);

    if (*row.face != '\0') {
      QCOMPARE(control->font().families().value(0), QString::fromUtf8(row.face));
      QCOMPARE(control->font().pixelSize(), row.pixelSize);
      QCOMPARE(control->font().bold(), row.bold);
      if (kindOf(control) != "tab") QCOMPARE(textColour(control).rgb() & 0xFFFFFF, row.colour);
    }
  }

  void archiveComponentIsNonVisual() {
    QObject* archive = window_->findControl("ZIP压缩1");
    QVERIFY(archive);
    QVERIFY(!archive->isWidgetType());
    QCOMPARE(archive->parent(), window_->findControl("Tab"));
  }

  void labelsHaveATransparentGround() {
    for (auto* label : window_->findChildren<larkbox::Label*>()) {
      QVERIFY2(!label->autoFillBackground(), qPrintable(label->objectName()));
    }
    // The squad label lies over the squad plate, and above it.
    QWidget* plate = window_->findControlWidget("SQDUO");
    QWidget* label = window_->findControlWidget("标签EX11");
    QVERIFY(plate->geometry().contains(label->geometry()));
    QCOMPARE(window_->childAt(centreInWindow(*window_, "标签EX11")), label);
  }

  void picturesAreEmbedded_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QSize>("pictureSize");
    QTest::newRow("power switch") << "图片框EX1" << QSize(41, 32);
    QTest::newRow("overview plate") << "战绩总览" << QSize(339, 100);
    QTest::newRow("squad plate") << "SQDUO" << QSize(340, 100);
    QTest::newRow("tools plate") << "SOLO" << QSize(339, 102);
    QTest::newRow("about plate") << "DUO" << QSize(339, 98);
    QTest::newRow("avatar, empty until loaded") << "图片框EX2" << QSize();
  }
  void picturesAreEmbedded() {
    QFETCH(QString, control);
    QFETCH(QSize, pictureSize);
    auto* box = window_->findChild<larkbox::PictureBox*>(control);
    QVERIFY(box);
    QCOMPARE(box->pixmap().size(), pictureSize.isValid() ? pictureSize : QSize(0, 0));
  }

  void skin() {
    QVERIFY(window_->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(window_->size(), QSize(621, 742));
    QCOMPARE(window_->minimumSize(), QSize(621, 742));
    QCOMPARE(window_->maximumSize(), QSize(621, 742));
    QCOMPARE(window_->windowTitle(), QStringLiteral("云雀盒~v1.0"));
    QVERIFY(!window_->windowIcon().isNull());
    // The background picture covers the window: the title area is not the plain
    // ground painted when the picture is missing, and not uniform.
    const QImage shot = window_->grab().toImage();
    QVERIFY(shot.pixelColor(300, 20) != QColor(0x20, 0x20, 0x28));
    QVERIFY(shot.pixelColor(300, 20) != shot.pixelColor(300, 100) ||
            shot.pixelColor(10, 600) != shot.pixelColor(600, 600));
  }

  void titleAreaDragsTheWindow() {
    const QPoint start = window_->pos();
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(250, 40), window_->mapToGlobal(QPointF(250, 40)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &move);
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 40));
    // Either the window system moved it (a real display) or we did (offscreen).
    if (window_->windowHandle()->startSystemMove()) QSKIP("the window system moves the window");
    QCOMPARE(window_->pos(), start + QPoint(50, 30));
  }

  void currentPage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("shown");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("3, the start page again") << 3 << 3;
    QTest::newRow("4") << 4 << 4;
    QTest::newRow("0 is ignored") << 0 << 3;
    QTest::newRow("5 is ignored") << 5 << 3;
    QTest::newRow("-1 is ignored") << -1 << 3;
  }
  void currentPage() {
    QFETCH(int, page);
    QFETCH(int, shown);
    QCOMPARE(window_->currentPage("Tab"), 3);
    window_->setCurrentPage("Tab", page);
    QCOMPARE(window_->currentPage("Tab"), shown);
    // Exactly the controls of the shown page are on screen; those on the window
    // itself stay as they were.
    for (const Row& row : layout()) {
      QWidget* control = window_->findControlWidget(row.name);
      const bool expected = row.page == 0 ? row.visibleAtStart : row.page == shown;
      QVERIFY2(control->isVisible() == expected, row.name);
    }
  }

  void currentPageOfOtherControls() {
    window_->setCurrentPage("ID", 1);
    QCOMPARE(window_->currentPage("Tab"), 3);
    QCOMPARE(window_->currentPage("ID"), 0);
  }

  void captionRoundTrip_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("figure") << "场次" << "1234" << "1234";
    QTest::newRow("Chinese") << "更新时间" << "2018年1月1日" << "2018年1月1日";
    QTest::newRow("line breaks kept") << "标签EX21" << "甲\r\n乙" << "甲\r\n乙";
    QTest::newRow("empty") << "sqkda" << "" << "";
    QTest::newRow("unknown control") << "no such control" << "x" << "";
    QTest::newRow("not a label") << "ID" << "x" << "";
  }
  void captionRoundTrip() {
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(QString, readBack);
    const std::string name = control.toStdString();
    window_->setCaption(name, gbk(caption));
    QCOMPARE(utf8(window_->caption(name)), readBack);
  }

  void shownLabelTextDropsCarriageReturns() {
    window_->setCaption("标签EX21", gbk("甲\r\n乙"));
    QCOMPARE(window_->findChild<QLabel*>("标签EX21")->text(), QStringLiteral("甲\n乙"));
  }

  void contentRoundTrip() {
    QCOMPARE(window_->content("ID"), gbk("请输入游戏ID点击头像查询..."));
    window_->setContent("ID", gbk("玩家_Player1"));
    QCOMPARE(utf8(window_->content("ID")), QStringLiteral("玩家_Player1"));
    QCOMPARE(window_->findChild<QLineEdit*>("ID")->text(), QStringLiteral("玩家_Player1"));
    // Characters GBK cannot hold come back as "?".
    window_->findChild<QLineEdit*>("ID")->setText(QStringLiteral("a😀b"));
    QCOMPARE(window_->content("ID"), Text("a?b"));
    QCOMPARE(window_->content("标签EX3"), Text());
  }

  void visibility() {
    QVERIFY(!window_->visible("标签EX22"));
    window_->setVisible("标签EX22", true);
    QVERIFY(window_->visible("标签EX22"));
    QVERIFY(window_->findControlWidget("标签EX22")->isVisible());
    QVERIFY(!window_->visible("no such control"));
    window_->setVisible("no such control", true);  // ignored
  }

  void pictureFromBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("PNG") << pictureFile("PNG") << QSize(16, 8);
    QTest::newRow("JPEG") << pictureFile("JPG") << QSize(16, 8);
    QTest::newRow("empty") << QByteArray() << QSize(0, 0);
    QTest::newRow("not an image") << QByteArray("<html>404</html>") << QSize(0, 0);
    QTest::newRow("cut-off PNG") << pictureFile("PNG").left(30) << QSize(0, 0);
    QTest::newRow("zero bytes") << QByteArray(100, '\0') << QSize(0, 0);
  }
  void pictureFromBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    auto* avatar = window_->findChild<larkbox::PictureBox*>("图片框EX2");
    window_->setPicture("图片框EX2", Bytes(bytes.constData(), bytes.size()));
    QCOMPARE(avatar->pixmap().size(), shown);
    avatar->repaint();  // painting an empty box must not fail either
    // The next valid picture replaces whatever is shown.
    const QByteArray next = pictureFile("PNG");
    window_->setPicture("图片框EX2", Bytes(next.constData(), next.size()));
    QCOMPARE(avatar->pixmap().size(), QSize(16, 8));
    // A picture for a control that is not a picture box is ignored.
    window_->setPicture("标签EX3", Bytes(next.constData(), next.size()));
  }

  void clickRunsTheBoundHandler_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("label") << "标签EX23";
    QTest::newRow("picture box") << "图片框EX2";
    QTest::newRow("edit box") << "ID";
    QTest::newRow("squad label over the plate") << "标签EX11";
    QTest::newRow("figure label") << "场次";
  }
  void clickRunsTheBoundHandler() {
    QFETCH(QString, control);
    const std::string name = control.toStdString();
    int first = 0;
    int second = 0;
    window_->setCurrentPage("Tab", 1);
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
    window_->setCurrentPage("Tab", 2);
    window_->onClick("按钮EX2", [&] { ++clicks; });
    clickAt(*window_, centreInWindow(*window_, "按钮EX2"));
    QCOMPARE(clicks, 1);
    clickAt(*window_, centreInWindow(*window_, "按钮EX1"));
    QCOMPARE(clicks, 1);
  }

  void squadPlateRimDoesNothing() {
    int squad = 0;
    int plate = 0;
    window_->onClick("标签EX11", [&] { ++squad; });
    window_->onClick("SQDUO", [&] { ++plate; });
    // Window area of the label: x 128 to 231, y 128 to 159.
    clickAt(*window_, QPoint(124, 124));  // the plate's rim, outside the label
    clickAt(*window_, QPoint(235, 163));
    QCOMPARE(squad, 0);
    QCOMPARE(plate, 2);
    clickAt(*window_, QPoint(128, 128));
    clickAt(*window_, QPoint(231, 159));
    QCOMPARE(squad, 2);
    QCOMPARE(plate, 2);
  }

  void pressAndReleaseMustBothBeInside() {
    int clicks = 0;
    window_->onClick("标签EX23", [&] { ++clicks; });
    const QPoint inside = centreInWindow(*window_, "标签EX23");
    QTest::mousePress(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QCOMPARE(clicks, 0);
    QTest::mouseClick(window_->windowHandle(), Qt::RightButton, Qt::NoModifier, inside);
    QCOMPARE(clicks, 0);
  }

  void createdEventRunsOnce() {
    MainWindow window(testConstants(), session_);
    int created = 0;
    window.onCreated([&] {
      ++created;
      QVERIFY(!window.isVisible());
    });
    window.raiseCreated();
    QCOMPARE(created, 1);
  }

  void aboutPageNamesTheMicroblog() {
    ProgramConstants constants = testConstants();
    constants.microblogUrl = larkbox::utf8ToGbk("微博.example/云雀");
    MainWindow window(constants, session_);
    QCOMPARE(utf8(window.caption("标签EX17")), QStringLiteral("Weibo:微博.example/云雀 谢谢关注"));
  }

 private:
  larkbox::LookUpSession session_;
  std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
