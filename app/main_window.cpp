#include "app/main_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "app/controls.h"
#include "app/event_bindings.h"
#include "app/exit_confirmation.h"
#include "app/layout_fonts.h"
#include "text/gbk.h"

namespace larkbox {
namespace {

const QString kTitle = QStringLiteral("云雀盒~v1.0");
const QColor kTitleColour(0xFF, 0x50, 0x80);
constexpr int kPageCount = 4;
constexpr int kStartPage = 3;

QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString fromGbk(const Text& text) { return QString::fromStdString(gbkToUtf8(text)); }

Text toGbk(const QString& text) { return utf8ToGbk(text.toStdString()); }

// Font and text colour of one control, through its palette (no style sheets: they
// cost start-up time for every widget they touch).
template <typename Control>
Control* styled(Control* control, const QFont& font, QColor colour) {
  control->setFont(font);
  QPalette palette = control->palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  palette.setColor(QPalette::ButtonText, colour);
  control->setPalette(palette);
  return control;
}

const QFont& song12() {
  static const QFont font = layoutFont(Face::SongTi, 12);
  return font;
}
const QFont& figureFont() {
  static const QFont font = layoutFont(Face::YaHei, 18, Weight::Bold);
  return font;
}
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kFigureColour(0xFF, 0x80, 0x00);

// Reads a picture resource decoded straight to the size it is shown at: the JPEG
// decoder then scales while decoding (by eighths). Used for the icon.
QImage readScaledPicture(const QString& path, QSize size) {
  QImageReader reader(path);
  if (reader.size().isValid()) reader.setScaledSize(size);
  // The fast decoding path: integer DCT, plain upsampling, nearest-pixel scaling.
  reader.setQuality(49);
  return reader.read();
}

// Stretches the packed RGB32 pixels of a from-sized picture to a to-sized one, no
// larger in either direction, in the same memory. Nearest pixel, sampled exactly as
// Qt's fast scaling and the raster painter sample (16.16 fixed point from the
// centre of the first pixel), so the result equals QImage::scaled(...,
// Qt::FastTransformation). In place is safe: every pixel is read from an offset at
// or after the one it is written to, and all earlier writes went below it.
void stretchInPlace(QRgb* pixels, QSize from, QSize to) {
  const int stepX = static_cast<int>(0x10000 / (static_cast<double>(to.width()) / from.width()));
  const int stepY = static_cast<int>(0x10000 / (static_cast<double>(to.height()) / from.height()));
  const auto firstSample = [](int step) {
    return static_cast<quint32>(std::ceil(0.5 * step)) - 1;
  };
  quint32 sourceY = firstSample(stepY);
  for (int y = 0; y < to.height(); ++y, sourceY += stepY) {
    const QRgb* in = pixels + static_cast<qsizetype>(sourceY >> 16) * from.width();
    QRgb* out = pixels + static_cast<qsizetype>(y) * to.width();
    quint32 sourceX = firstSample(stepX);
    for (int x = 0; x < to.width(); ++x, sourceX += stepX) out[x] = in[sourceX >> 16];
  }
}

// Reads a picture resource to cover a shown area of this size: the picture is cut
// to the area's proportions around its centre and scaled to the area. Qt's decoder
// cannot scale while decoding once it cuts (except by powers of two); its own
// scaling pass would write a second image into fresh memory, which costs more than
// the decoding on this start-up path. So the cut is decoded into a block of our own,
// stretched in place with the same sampling, and the block shrunk to the result.
QImage readCoveringPicture(const QString& path, QSize size) {
  QImageReader reader(path);
  const QSize source = reader.size();
  // The fast decoding path: on a dark, grainy scene shown at about four fifths of
  // the cut's size the difference does not show, and it saves decoding time.
  reader.setQuality(49);
  if (!source.isValid()) return reader.read();
  const QSize clip = size.scaled(source, Qt::KeepAspectRatio);
  if (clip != source) {
    reader.setClipRect(QRect(QPoint((source.width() - clip.width()) / 2,
                                    (source.height() - clip.height()) / 2),
                             clip));
  }
  const auto fallback = [&reader, size] {
    reader.setScaledSize(size);
    return reader.read();
  };
  if (clip.width() < size.width() || clip.height() < size.height()) return fallback();

  const auto bytes = [](QSize area) {
    return static_cast<std::size_t>(area.width()) * area.height() * 4;
  };
  void* block = std::malloc(bytes(clip));
  if (block == nullptr) return fallback();
  QImage decoded(static_cast<uchar*>(block), clip.width(), clip.height(), clip.width() * 4,
                 QImage::Format_RGB32);
  const bool read = reader.read(&decoded);
  const bool intoBlock = decoded.constBits() == block;
  if (!read || !intoBlock || decoded.size() != clip || decoded.format() != QImage::Format_RGB32) {
    // A failed read, or the decoder made an image of its own (another format, a
    // transformation). Our view of the block must go before the block does.
    if (intoBlock) decoded = QImage();
    std::free(block);
    if (!read || decoded.isNull()) return {};
    return decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  decoded = QImage();
  stretchInPlace(static_cast<QRgb*>(block), clip, size);
  // Give back the block's tail; should it not shrink, the larger block is kept.
  if (void* shrunk = std::realloc(block, bytes(size))) block = shrunk;
  return QImage(static_cast<uchar*>(block), size.width(), size.height(), size.width() * 4,
                QImage::Format_RGB32, [](void* data) { std::free(data); }, block);
}

QByteArray resourceBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

MainWindow::MainWindow(const ProgramConstants& constants, LookUpSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      constants_(constants),
      runner_(
          // Results of background work come back as queued calls on the window's thread.
          [this](std::function<void()> call) {
            QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
          },
          // The busy cursor over the whole window while a look-up runs; the layout
          // does not change.
          [this](bool busy) {
            if (busy) {
              setCursor(Qt::BusyCursor);
            } else {
              unsetCursor();
            }
          }),
      lookUps_{*this, session, runner_, constants} {
  createSkin();
  createControls();
  bindEvents();
}

MainWindow::~MainWindow() = default;

template <typename Control>
Control* MainWindow::make(QWidget* parent, const char* name, int left, int top, int width,
                          int height) {
  auto* control = new Control(parent);
  control->setObjectName(QString::fromUtf8(name));
  control->setGeometry(left, top, width, height);
  return control;
}

template <typename Control>
Control* MainWindow::find(std::string_view name) const {
  return findChild<Control*>(fromUtf8(name));
}

void MainWindow::createSkin() {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(kTitle);
  setFixedSize(kWidth, kHeight);
  move(50, 50);
  background_ = QPixmap::fromImage(
      readCoveringPicture(QStringLiteral(":/pictures/background.jpg"), size()));
  icon_ = QPixmap::fromImage(
      readScaledPicture(QStringLiteral(":/pictures/icon.jpg"), QSize(24, 24)));
  if (!icon_.isNull()) setWindowIcon(QIcon(icon_));

  // The skin's own window buttons, left of the power switch: minimise, and close,
  // which makes an ordinary close request (and so asks before closing).
  auto* minimise = make<Button>(this, "窗口EX1.最小化", 526, 6, 22, 20);
  auto* close = make<Button>(this, "窗口EX1.关闭", 550, 6, 22, 20);
  for (auto* button : {minimise, close}) {
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    styled(button, song12(), kTitleColour);
  }
  minimise->setText(QStringLiteral("—"));
  close->setText(QStringLiteral("×"));
  connect(minimise, &QPushButton::clicked, this, &QWidget::showMinimized);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void MainWindow::createControls() {
  auto* powerSwitch = make<PictureBox>(this, "图片框EX1", 578, 0, 44, 35);
  powerSwitch->setPicture(resourceBytes(QStringLiteral(":/pictures/power_switch.png")));

  auto* id = styled(make<EditBox>(this, "ID", 8, 32, 472, 72),
                    layoutFont(Face::YaHei, 20, Weight::Bold), QColor(0xFF, 0x50, 0x80));
  id->setText(QStringLiteral("请输入游戏ID点击头像查询..."));
  {
    // Translucent ground, so the background shows through the box.
    QPalette palette = id->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 255, 150));
    id->setPalette(palette);
  }

  make<PictureBox>(this, "图片框EX2", 496, 40, 120, 120);
  auto* avatarLink = styled(make<Label>(this, "标签EX22", 528, 160, 88, 16), song12(),
                            QColor(0x00, 0xFF, 0xFF));
  avatarLink->setCaption(QStringLiteral("下载头像"));
  avatarLink->hide();

  struct PageButton {
    const char* name;
    int left;
    const char* picture;
  };
  for (const PageButton& button : {PageButton{"战绩总览", 0, "overview_button.png"},
                                   PageButton{"SQDUO", 120, "squad_button.png"},
                                   PageButton{"SOLO", 240, "tools_button.png"},
                                   PageButton{"DUO", 360, "about_button.png"}}) {
    auto* plate = make<PictureBox>(this, button.name, button.left, 120, 120, 48);
    plate->setPicture(resourceBytes(QStringLiteral(":/pictures/") + QLatin1String(button.picture)));
  }
  // Caption-less label over the middle of the squad plate: it, not the plate, carries
  // the squad look-up.
  styled(make<Label>(this, "标签EX11", 128, 128, 104, 32), song12(), kBlack);

  tab_ = make<QStackedWidget>(this, "Tab", 0, 176, 720, 536);
  tab_->setFont(song12());
  // A light translucent ground under the pages, so the black captions stay legible
  // over the dark background picture.
  tab_->setAutoFillBackground(true);
  {
    QPalette palette = tab_->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255, 170));
    tab_->setPalette(palette);
  }
  const char* const pageTitles[kPageCount] = {"战绩总览", "单排", "双排", "组排"};
  for (int page = 0; page < kPageCount; ++page) {
    auto* widget = new QWidget(tab_);
    widget->setObjectName(QStringLiteral("Tab.page%1").arg(page + 1));
    widget->setWindowTitle(QString::fromUtf8(pageTitles[page]));
    tab_->addWidget(widget);
  }
  createOverviewPage(tab_->widget(0));
  createToolsPage(tab_->widget(1));
  createAboutPage(tab_->widget(2));
  createSquadPage(tab_->widget(3));
  // Non-visual archive component; it belongs to Tab and is never drawn.
  auto* archive = new QObject(tab_);
  archive->setObjectName(QStringLiteral("ZIP压缩1"));
  tab_->setCurrentIndex(kStartPage - 1);

  styled(make<Label>(this, "标签EX23", 3, 720, 104, 16), song12(), QColor(0xFF, 0xFF, 0xFF))
      ->setCaption(QStringLiteral("问题反馈"));
  styled(make<Label>(this, "标签EX24", 136, 720, 256, 16), song12(), QColor(0xFF, 0x00, 0xFF))
      ->setCaption(QStringLiteral("reshade色彩锐化插件视频教程"));
  styled(make<Label>(this, "标签EX5", 416, 714, 199, 24), song12(), QColor(0x00, 0x00, 0xFF))
      ->setCaption(QStringLiteral("By:qelbrunix   点击加我steam"));
}

void MainWindow::createOverviewPage(QWidget* page) {
  auto* group = styled(make<GroupBox>(page, "分组框EX1", 8, 8, 600, 528), song12(), kBlack);
  group->setTitle(QStringLiteral("生涯数据(当前赛季)"));
  struct Row {
    const char* name;
    int left, top, width, height;
    const char* caption;
  };
  for (const Row& row : {Row{"标签EX3", 8, 40, 56, 32, "场次："},
                         Row{"标签EX4", 8, 77, 56, 32, "吃鸡："},
                         Row{"标签EX6", 8, 114, 56, 32, "前十："},
                         Row{"标签EX1", 6, 152, 56, 32, "总击杀："},
                         Row{"标签EX7", 320, 32, 72, 32, "最高排名："},
                         Row{"标签EX8", 320, 80, 72, 32, "rank最高："},
                         Row{"标签EX2", 289, 495, 72, 32, "更新时间："},
                         Row{"标签EX20", 32, 376, 520, 48, "仅用作开黑查询ID是否萌新"}}) {
    styled(make<Label>(group, row.name, row.left, row.top, row.width, row.height), song12(),
           kBlack)
        ->setCaption(QString::fromUtf8(row.caption));
  }
  for (const Row& row : {Row{"吃鸡数", 40, 73, 88, 40, "0"}, Row{"前十", 40, 112, 88, 40, "0"},
                         Row{"总击杀", 40, 149, 88, 40, "0"},
                         Row{"最高排名", 392, 24, 88, 40, "0"},
                         Row{"rank最高", 392, 72, 88, 40, "0"},
                         Row{"更新时间", 360, 488, 232, 40, "0"}}) {
    styled(make<Label>(group, row.name, row.left, row.top, row.width, row.height), figureFont(),
           kFigureColour)
        ->setCaption(QString::fromUtf8(row.caption));
  }
  // 场次 lies on the page itself, above the group's frame.
  styled(make<Label>(page, "场次", 48, 48, 88, 40), figureFont(), kFigureColour)
      ->setCaption(QStringLiteral("0"));
}

void MainWindow::createToolsPage(QWidget* page) {
  const QFont listFont = layoutFont(Face::YaHei, 14, Weight::Bold);
  const QColor blue(0x00, 0x00, 0xFF);
  struct Preset {
    const char* group;
    int left;
    const char* title;
    const char* list;
    const char* button;
  };
  for (const Preset& preset :
       {Preset{"分组框EX3", 8, "方案1(推荐低配)", "标签EX12", "按钮EX1"},
        Preset{"分组框EX4", 320, "方案2(推荐中配)", "标签EX18", "按钮EX2"}}) {
    auto* group = styled(make<GroupBox>(page, preset.group, preset.left, 16, 256, 248), song12(),
                         kBlack);
    group->setTitle(QString::fromUtf8(preset.title));
    styled(make<Label>(group, preset.list, 16, 32, 224, 176), listFont, kBlack);
    styled(make<Button>(group, preset.button, 184, 216, 64, 24), song12(), blue)
        ->setText(QStringLiteral("otmk"));
  }
  find<Label>("标签EX12")->setCaption(QStringLiteral(
      "声音省道定位强化\r\n阴影质量降低\r\n图像色彩最佳化\r\nDirectX最佳化Pro\r\n内存最佳化\r\n"
      "降低渲染分辨率"));
  find<Label>("标签EX18")->setCaption(QStringLiteral(
      "声音省道定位强化\r\n图像色彩最佳化\r\nDirectX最佳化Pro\r\nCPU/GPU利用率增强\r\n"
      "CPU减轻GPU负荷"));
  styled(make<Label>(page, "标签EX19", 16, 280, 592, 232), layoutFont(Face::YaHei, 16, Weight::Bold),
         blue)
      ->setCaption(QStringLiteral(
          "这里推荐方案2 我是笔记本1050 用的方案2 稳定70±FPS\r\n\r\n"
          "高配也可以用。  低配的话直接用方案一把\r\n\r\n"
          "不影响游戏数据 不修改内存\r\n\r\n"
          "另外这个优化会默认把所有特效开到最低或最低来保证流畅性\r\n\r\n"
          "配置可以的 可以选择行调整 抗锯齿 纹理  可视距离 其他的对特效影响不大 "
          "毕竟电子竞技不需要视力"));
}

void MainWindow::createAboutPage(QWidget* page) {
  const QFont font = layoutFont(Face::YaHei, 18, Weight::Bold);
  styled(make<Label>(page, "标签EX16", 24, 16, 568, 496), font, kBlack)
      ->setCaption(QStringLiteral(
          "一时兴起做的软件 也打发了一下时间\r\n\r\n"
          "用于开黑查ID是否萌新或者像我一样的菜鸡\r\n\r\n"
          "技术不到位 只能做这些 一些没用的数据也懒得加(其实是不会..)\r\n\r\n"
          "一般没什么更新 主要还是侧重优化工具这一块\r\n\r\n"
          "更新不会自动 关注steam个人主页 会有更新情况\r\n\r\n"
          "优化工具不会修改游戏内存/数据不会有任何影响"));
  styled(make<Label>(page, "标签EX17", 120, 400, 368, 48), font, QColor(0x00, 0x00, 0xFF))
      ->setCaption(QStringLiteral("Weibo:") + fromGbk(constants_.microblogUrl) +
                   QStringLiteral(" 谢谢关注"));
}

void MainWindow::createSquadPage(QWidget* page) {
  auto* group = styled(make<GroupBox>(page, "分组框EX2", 8, 8, 608, 528), song12(), kBlack);
  group->setTitle(QStringLiteral("组排"));
  struct Row {
    const char* name;
    int left, top, width, height;
    const char* caption;
  };
  for (const Row& row : {Row{"标签EX9", 16, 40, 56, 32, "场次："},
                         Row{"标签EX10", 16, 88, 56, 32, "前十："},
                         Row{"标签EX13", 16, 136, 56, 32, "吃鸡："},
                         Row{"标签EX14", 16, 184, 56, 32, "单场最高击杀："},
                         Row{"标签EX15", 16, 232, 56, 32, "KDA："},
                         Row{"标签EX21", 104, 368, 392, 80, "没出来的话再点击一次SQUAD即可"}}) {
    styled(make<Label>(group, row.name, row.left, row.top, row.width, row.height), song12(),
           kBlack)
        ->setCaption(QString::fromUtf8(row.caption));
  }
  const char* const figures[] = {"场次1", "sq前十", "sq吃鸡", "sq最大击杀", "sqkda"};
  for (int i = 0; i < 5; ++i) {
    styled(make<Label>(group, figures[i], 72, 32 + 48 * i, 88, 40), figureFont(), kFigureColour)
        ->setCaption(QStringLiteral("0"));
  }
}

void MainWindow::bindEvents() {
  // Every named control that can be clicked forwards its click to the handler bound
  // to its name at that moment.
  for (Label* label : findChildren<Label*>()) {
    connect(label, &Label::clicked, this, [this, label] { runClick(label->objectName()); });
  }
  for (PictureBox* box : findChildren<PictureBox*>()) {
    connect(box, &PictureBox::clicked, this, [this, box] { runClick(box->objectName()); });
  }
  for (EditBox* edit : findChildren<EditBox*>()) {
    connect(edit, &EditBox::clicked, this, [this, edit] { runClick(edit->objectName()); });
  }
  for (Button* button : findChildren<Button*>()) {
    connect(button, &QPushButton::clicked, this,
            [this, button] { runClick(button->objectName()); });
  }

  // The power switch asks before closing; its answer is not needed here.
  onClick("图片框EX1", [this] { confirmExit(*this); });
  bindPresetHandlers(*this, constants_);
  bindStatsHandlers(*this, lookUps_);
}

void MainWindow::runClick(const QString& control) {
  const auto found = clickHandlers_.find(control);
  if (found == clickHandlers_.end()) return;
  // Copy first: the handler may rebind its own control while it runs.
  const std::function<void()> handler = found->second;
  handler();
}

void MainWindow::onClick(std::string_view control, std::function<void()> handler) {
  const QString name = fromUtf8(control);
  if (handler) {
    clickHandlers_[name] = std::move(handler);
  } else {
    clickHandlers_.erase(name);
  }
}

void MainWindow::onCreated(std::function<void()> handler) { createdHandler_ = std::move(handler); }

void MainWindow::raiseCreated() {
  if (createdHandler_) createdHandler_();
}

void MainWindow::destroyLater() {
  destroying_ = true;
  QTimer::singleShot(0, this, [this] { close(); });
}

QObject* MainWindow::findControl(std::string_view name) const {
  return findChild<QObject*>(fromUtf8(name));
}

QWidget* MainWindow::findControlWidget(std::string_view name) const {
  return findChild<QWidget*>(fromUtf8(name));
}

qint64 MainWindow::heldPictureBytes() const {
  const auto bytes = [](const QPixmap& pixmap) {
    return static_cast<qint64>(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
  };
  qint64 total = bytes(background_) + bytes(icon_);
  for (const PictureBox* box : findChildren<PictureBox*>()) total += bytes(box->pixmap());
  return total;
}

Text MainWindow::caption(std::string_view control) const {
  if (const auto* label = find<Label>(control)) return toGbk(label->caption());
  return {};
}

void MainWindow::setCaption(std::string_view control, const Text& caption) {
  if (auto* label = find<Label>(control)) label->setCaption(fromGbk(caption));
}

bool MainWindow::visible(std::string_view control) const {
  const QWidget* widget = findControlWidget(control);
  return widget != nullptr && !widget->isHidden();
}

void MainWindow::setVisible(std::string_view control, bool visible) {
  if (QWidget* widget = findControlWidget(control)) widget->setVisible(visible);
}

void MainWindow::setPicture(std::string_view control, const Bytes& encodedImage) {
  if (auto* box = find<PictureBox>(control)) {
    box->setPicture(QByteArray(encodedImage.data(), encodedImage.size()));
  }
}

Text MainWindow::content(std::string_view control) const {
  if (const auto* edit = find<EditBox>(control)) return toGbk(edit->text());
  return {};
}

void MainWindow::setContent(std::string_view control, const Text& content) {
  if (auto* edit = find<EditBox>(control)) edit->setText(fromGbk(content));
}

int MainWindow::currentPage(std::string_view control) const {
  if (control != "Tab") return 0;
  return tab_->currentIndex() + 1;
}

void MainWindow::setCurrentPage(std::string_view control, int page) {
  if (control != "Tab" || page < 1 || page > kPageCount) return;
  tab_->setCurrentIndex(page - 1);
}

void MainWindow::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (!background_.isNull()) {
    painter.drawPixmap(rect(), background_);
  } else {
    painter.fillRect(rect(), QColor(0x20, 0x20, 0x28));
  }
  // Title area: the icon, then the title beside it.
  if (!icon_.isNull()) painter.drawPixmap(QRect(5, 4, 24, 24), icon_);
  painter.setFont(song12());
  painter.setPen(kTitleColour);
  painter.drawText(QRect(34, 0, 300, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, kTitle);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A close request (Alt+F4, the window manager, the skin's close control) asks first;
  // a destruction already confirmed goes through.
  if (destroying_ || confirmExit(*this)) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || event->position().y() >= kTitleHeight) {
    QWidget::mousePressEvent(event);
    return;
  }
  // Let the window manager move the window where it can; otherwise move it ourselves.
  if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
  dragging_ = true;
  dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

}  // namespace larkbox
