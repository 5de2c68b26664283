#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "app/controls.h"
#include "app/layout_fonts.h"
#include "app/picture_loading.h"
#include "app/secret_dialog.h"
#include "layout/window_fit.h"
#include "text/gbk.h"

namespace larkbox::app {
namespace {

QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString fromGbk(const Text& text) { return QString::fromStdString(gbkToUtf8(text)); }

Text toGbk(const QString& text) { return utf8ToGbk(text.toStdString()); }

// Font and text colour of one control at the window's factor, through its palette (no
// style sheets: they cost start-up time for every widget they touch).
void applyLooks(QWidget* control, const ControlRow& row, double factor) {
  if (row.face == Face::None) return;
  control->setFont(layoutFont(row.face, scaledLength(row.pixelSize, factor), row.weight));
  QPalette palette = control->palette();
  const QColor colour = qtColour(row.colour);
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  palette.setColor(QPalette::ButtonText, colour);
  control->setPalette(palette);
}

// The text a control shows at start, by its kind: a label's caption, a button's
// text, a group's title, the edit box's content.
void setStartText(QWidget* widget, const QString& text) {
  if (auto* label = qobject_cast<Label*>(widget)) {
    label->setCaption(text);
  } else if (auto* edit = qobject_cast<EditBox*>(widget)) {
    edit->setText(text);
  } else if (auto* button = qobject_cast<Button*>(widget)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<GroupBox*>(widget)) {
    group->setTitle(text);
  }
}

// A translucent white ground, so that black text stays legible over the dark scene.
void translucentGround(QWidget* widget, QPalette::ColorRole role, int alpha) {
  QPalette palette = widget->palette();
  palette.setColor(role, QColor(255, 255, 255, alpha));
  widget->setPalette(palette);
}

}  // namespace

MainWindow::MainWindow(const Text& microblogUrl, WindowFileStore store)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), drawnPictures_(std::move(store)) {
  createSkin();
  // The pictures decode (or are read as kept) on a thread of their own while the
  // controls are made.
  const qreal ratio = devicePixelRatioF();
  std::future<StartPictures> pictures = startDecodingPictures(ratio);
  createControls(microblogUrl);
  showStartPictures(pictures.get(), ratio);
}

MainWindow::~MainWindow() = default;

template <typename Control>
Control* MainWindow::find(ControlId id) const {
  return qobject_cast<Control*>(control(id));
}

QRect MainWindow::shown(const Rect& layoutRect) const {
  const Rect rect = scaledRect(layoutRect, factor_);
  return {rect.left, rect.top, rect.width, rect.height};
}

void MainWindow::createSkin() {
  const WindowLayout& layout = windowLayout();
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(fromUtf8(layout.title));
  // Centred in the screen's available area, at the one factor that fits it.
  const QRect available = screen() != nullptr ? screen()->availableGeometry() : QRect();
  const WindowFit fit =
      fitWindow({layout.width, layout.height}, 1.0,
                {available.x(), available.y(), available.width(), available.height()});
  factor_ = fit.factor;
  setFixedSize(fit.frame.width, fit.frame.height);
  move(fit.frame.left, fit.frame.top);

  // The skin's own window buttons, left of the power switch: minimise, and close,
  // which makes an ordinary close request (and so asks before closing).
  const QFont titleFont =
      layoutFont(layout.titleFace, scaledLength(layout.titlePixelSize, factor_));
  const auto skinButton = [this, &titleFont, &layout](const char* name, const Rect& place,
                                                      const QString& text) {
    auto* button = new Button(this);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(shown(place));
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(titleFont);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, qtColour(layout.titleColour));
    button->setPalette(palette);
    button->setText(text);
    return button;
  };
  connect(skinButton("窗口EX1.最小化", layout.minimiseButton, fromUtf8(layout.minimiseGlyph)),
          &QPushButton::clicked, this, &QWidget::showMinimized);
  connect(skinButton("窗口EX1.关闭", layout.closeButton, fromUtf8(layout.closeGlyph)),
          &QPushButton::clicked, this, &QWidget::close);
}

QWidget* MainWindow::parentFor(const ControlRow& row) const {
  if (!row.parent) return const_cast<MainWindow*>(this);
  if (*row.parent == ControlId::Pages) return row.page > 0 ? tab_->widget(row.page - 1) : tab_;
  return controlWidget(*row.parent);
}

void MainWindow::createControls(const Text& microblogUrl) {
  const std::string microblog = gbkToUtf8(microblogUrl);
  for (const ControlRow& row : layoutTable()) {
    QObject* made = createControl(row, parentFor(row));
    made->setObjectName(fromUtf8(row.name));
    controls_[row.id] = made;
    if (auto* widget = qobject_cast<QWidget*>(made)) {
      widget->setGeometry(shown(row.rect));
      // The face before the text: text set in the toolkit's default face would be
      // laid out once in a fallback face for nothing.
      applyLooks(widget, row, factor_);
      if (auto* label = qobject_cast<Label*>(widget)) {
        QList<int> columns;
        for (const int left : row.columns) columns.push_back(scaledLength(left, factor_));
        label->setColumns(std::move(columns));
        if (row.emphasisColour) label->setEmphasisColour(qtColour(*row.emphasisColour));
      }
      setStartText(widget, fromUtf8(startCaption(row, microblog)));
      if (!row.visibleAtStart) widget->hide();
    }
    if (isClickable(row.kind)) forwardClicks(made, row.id);
    // Enter in the name box starts what the avatar's click starts.
    if (auto* edit = qobject_cast<EditBox*>(made)) {
      connect(edit, &QLineEdit::returnPressed, this,
              [this] { events_.click(windowLayout().enterInNameBoxClicks); });
    }
  }
  tab_->setCurrentIndex(windowLayout().startPage - 1);
}

QObject* MainWindow::createControl(const ControlRow& row, QWidget* parent) {
  switch (row.kind) {
    case ControlKind::Label:
      return new Label(parent);
    case ControlKind::PictureBox: {
      // Its layout picture comes with the other start pictures (showStartPictures).
      return new PictureBox(parent);
    }
    case ControlKind::EditBox: {
      auto* edit = new EditBox(parent);
      // The background shows through the box.
      translucentGround(edit, QPalette::Base, windowLayout().nameBoxGroundAlpha);
      return edit;
    }
    case ControlKind::Button:
      return new Button(parent);
    case ControlKind::GroupBox:
      return new GroupBox(parent);
    case ControlKind::TabControl: {
      tab_ = new QStackedWidget(parent);
      // The pages' black captions stay legible over the dark background picture.
      tab_->setAutoFillBackground(true);
      const WindowLayout& layout = windowLayout();
      translucentGround(tab_, QPalette::Window, layout.pagesGroundAlpha);
      for (int page = 1; page <= layout.pageCount; ++page) {
        auto* pageWidget = new QWidget(tab_);
        pageWidget->setObjectName(QStringLiteral("Tab.page%1").arg(page));
        pageWidget->setWindowTitle(
            fromUtf8(layout.pageTitles.at(static_cast<std::size_t>(page - 1))));
        tab_->addWidget(pageWidget);
      }
      return tab_;
    }
    case ControlKind::NonVisual:
      break;
  }
  return new QObject(parent);
}

void MainWindow::forwardClicks(QObject* control, ControlId id) {
  // Every clickable control reports a completed click through its tracker; the
  // handler bound to its id at that moment runs.
  if (auto* clickable = dynamic_cast<Clickable*>(control)) {
    clickable->clicks().setHandler([this, id] { events_.click(id); });
  }
}

void MainWindow::afterFirstPaint(std::function<void()> call) {
  if (painted_) {
    call();
  } else {
    afterFirstPaint_ = std::move(call);
  }
}

void MainWindow::runUntilDestroyed() {
  QApplication::setQuitOnLastWindowClosed(true);
  QApplication::exec();
}

void MainWindow::post(std::function<void()> call) {
  // A queued call on the window's thread; Qt drops it with the window.
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void MainWindow::setBusy(bool busy) {
  busy_ = busy;
  if (busy) {
    setCursor(Qt::BusyCursor);
  } else {
    unsetCursor();
  }
}

void MainWindow::destroyLater() {
  destroying_ = true;
  QTimer::singleShot(0, this, [this] { close(); });
}

QObject* MainWindow::control(ControlId id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

QWidget* MainWindow::controlWidget(ControlId id) const {
  return qobject_cast<QWidget*>(control(id));
}

Text MainWindow::caption(ControlId control) const {
  if (const auto* label = find<Label>(control)) return toGbk(label->caption());
  return {};
}

void MainWindow::setCaption(ControlId control, const Text& caption) {
  if (auto* label = find<Label>(control)) label->setCaption(fromGbk(caption));
}

bool MainWindow::emphasised(ControlId control) const {
  const auto* label = find<Label>(control);
  return label != nullptr && label->emphasised();
}

void MainWindow::setEmphasised(ControlId control, bool emphasised) {
  if (auto* label = find<Label>(control)) label->setEmphasised(emphasised);
}

bool MainWindow::visible(ControlId control) const {
  const QWidget* widget = controlWidget(control);
  return widget != nullptr && !widget->isHidden();
}

void MainWindow::setVisible(ControlId control, bool visible) {
  if (QWidget* widget = controlWidget(control)) widget->setVisible(visible);
}

void MainWindow::setPicture(ControlId control, const Bytes& encodedImage) {
  if (auto* box = find<PictureBox>(control)) {
    box->setPicture(QByteArray(encodedImage.data(), encodedImage.size()));
  }
}

Text MainWindow::content(ControlId control) const {
  if (const auto* edit = find<EditBox>(control)) return toGbk(edit->text());
  return {};
}

void MainWindow::setContent(ControlId control, const Text& content) {
  if (auto* edit = find<EditBox>(control)) edit->setText(fromGbk(content));
}

int MainWindow::currentPage(ControlId control) const {
  if (control != ControlId::Pages) return 0;
  return tab_->currentIndex() + 1;
}

void MainWindow::setCurrentPage(ControlId control, int page) {
  if (control != ControlId::Pages || page < 1 || page > windowLayout().pageCount) return;
  tab_->setCurrentIndex(page - 1);
}

MessageAnswer MainWindow::showMessage(const Text& text, MessageKind kind) {
  // Owned by the window (shown over it), except the exit confirmation, which stands on
  // its own; application-modal either way, so the window takes no input while a box is
  // open. The title is the one a Chinese desktop gives a box without a title of its own.
  const bool question = kind != MessageKind::Information;
  QMessageBox box(question ? QMessageBox::Question : QMessageBox::Information,
                  QStringLiteral("信息："), fromGbk(text),
                  question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                  kind == MessageKind::ExitQuestion ? nullptr : this);
  box.setObjectName(QStringLiteral("messageBox"));
  box.setWindowModality(Qt::ApplicationModal);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  if (question) {
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
  }
  const int answer = box.exec();
  return !question || answer == QMessageBox::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

std::optional<Text> MainWindow::askForSecret(const Text& prompt) {
  const std::optional<QString> entered = askSecret(fromGbk(prompt), this);
  if (!entered) return std::nullopt;
  return toGbk(*entered);
}

void MainWindow::paintEvent(QPaintEvent* /*event*/) {
  const WindowLayout& layout = windowLayout();
  // On a screen of another pixel ratio the pictures are read again for it.
  if (picturesRatio_ != devicePixelRatioF()) loadSkinPictures();
  QPainter painter(this);
  // The pictures are kept at the device pixels they cover: drawn one to one.
  if (!background_.isNull()) {
    painter.drawPixmap(0, 0, background_);
  } else {
    painter.fillRect(rect(), qtColour(layout.missingBackground));
  }
  // Title area: the icon, then the title beside it.
  if (!icon_.isNull()) painter.drawPixmap(shown(layout.titleIcon).topLeft(), icon_);
  painter.setFont(layoutFont(layout.titleFace, scaledLength(layout.titlePixelSize, factor_)));
  painter.setPen(qtColour(layout.titleColour));
  painter.drawText(shown(layout.titleText), Qt::AlignLeft | Qt::AlignVCenter,
                   fromUtf8(layout.title));
  if (!painted_) {
    painted_ = true;
    // After the controls above the background have painted too.
    if (afterFirstPaint_) QTimer::singleShot(0, this, std::exchange(afterFirstPaint_, {}));
    if (std::exchange(picturesToKeep_, false))
      QTimer::singleShot(0, this, [this] { keepStartPictures(); });
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A close request (Alt+F4, the window manager, the skin's close control) asks first;
  // a destruction already confirmed goes through, and so does one the handler confirms
  // or a window without a handler.
  const bool asked = !destroying_ && events_.requestClose();
  if (asked && !destroying_) {
    event->ignore();
  } else {
    event->accept();
  }
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton ||
      event->position().y() >= scaledLength(windowLayout().titleAreaHeight, factor_)) {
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

}  // namespace larkbox::app
