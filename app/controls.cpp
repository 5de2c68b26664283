/*
 * Draws the layout's controls and turns their mouse traffic into clicks. Labels, picture boxes and
 * edit boxes pass presses and releases to their ClickTracker, which runs the bound handler when a
 * click completes; Button fires it straight from Qt's clicked signal. Label holds its text twice:
 * column rows are painted from the caption as given, wrapped paragraphs from the copy with
 * normalised line breaks.
 */
#include "app/controls.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace larkbox::app {
// Pressing another button while the left one is held clears the flag and so cancels the click.
void ClickTracker::press(const QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void ClickTracker::release(const QWidget* widget, const QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton &&
                     widget->rect().contains(event->position().toPoint());
  // Any release ends the attempt, and the flag is reset before the handler runs, since a handler
  // may open a nested event loop.
  pressed_ = false;
  if (click) fire();
}

void ClickTracker::fire() const {
  // A copy: the handler may replace itself while it runs.
  if (const std::function<void()> handler = handler_) handler();
}

Label::Label(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(true);
  setTextFormat(Qt::PlainText);
  // Transparent ground: whatever lies beneath (a picture, the background) shows through.
  setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
}

void Label::setCaption(const QString& caption) {
  caption_ = caption;
  QString shown = caption;
  // The pair goes first: replacing lone CRs before it would turn "a\r\nb" into two breaks.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QChar(u'\r'), QChar(u'\n'));
  setText(shown);
}

void Label::setEmphasised(bool emphasised) {
  // Without a valid emphasis colour the request is ignored, and emphasised() stays false.
  if (!emphasisColour_.isValid() || emphasised == emphasised_) return;
  emphasised_ = emphasised;
  update();
}

QColor Label::textColour() const {
  return emphasised_ ? emphasisColour_ : palette().color(QPalette::WindowText);
}

// Cells beyond the last column are dropped. With lefts 0 and 50 in a label 120 wide, the cells get
// 50 and 70 pixels.
void Label::paintCells(QPainter& painter) {
  const QStringList cells = caption_.split(QChar(u'\t'));
  for (qsizetype i = 0; i < cells.size() && i < columns_.size(); ++i) {
    const int left = columns_.at(i);
    const int right = i + 1 < columns_.size() ? columns_.at(i + 1) : width();
    painter.drawText(QRect(left, 0, right - left, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cells.at(i));
  }
}

void Label::paintEvent(QPaintEvent* /*event*/) {
  if (text().isEmpty()) return;
  QPainter painter(this);
  painter.setPen(textColour());
  if (!columns_.isEmpty()) {
    paintCells(painter);
    return;
  }
  const QFont& shownFont = font();
  // Rounded up to whole pixels: 12 gives 15.84, so 16. The font must be sized in pixels, as
  // pixelSize() is -1 for one sized in points.
  const qreal lineHeight = std::ceil(shownFont.pixelSize() * 1.32);
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  qreal top = 0;
  for (const QString& paragraph : text().split(QChar(u'\n'))) {
    if (paragraph.isEmpty()) {
      top += lineHeight;
      continue;
    }
    QTextLayout layout(paragraph, shownFont, this);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width());
      // Centre the face's own line box in the layout's line.
      line.setPosition(QPointF(0, top + (lineHeight - line.height()) / 2));
      top += lineHeight;
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(0, 0));
    // Later paragraphs would start below the label's bottom edge.
    if (top >= height()) break;
  }
}

void Label::mousePressEvent(QMouseEvent* event) {
  clicks_.press(event);
  event->accept();
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  clicks_.release(this, event);
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

bool PictureBox::setPicture(const QByteArray& encodedImage, const char* format) {
  QImage image;
  // Bytes that fail to decode leave the image null, which clears the previous picture below.
  if (!encodedImage.isEmpty()) image.loadFromData(encodedImage, format);
  setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image)));
  return !pixmap_.isNull();
}

void PictureBox::setPixmap(QPixmap pixmap) {
  pixmap_ = std::move(pixmap);
  update();
}

void PictureBox::paintEvent(QPaintEvent* /*event*/) {
  if (pixmap_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), pixmap_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  clicks_.press(event);
  event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  clicks_.release(this, event);
}

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {}

void EditBox::mousePressEvent(QMouseEvent* event) {
  clicks_.press(event);
  QLineEdit::mousePressEvent(event);
}

void EditBox::mouseReleaseEvent(QMouseEvent* event) {
  // QLineEdit finishes its caret and selection work before the handler, which may change the text.
  QLineEdit::mouseReleaseEvent(event);
  clicks_.release(this, event);
}

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent) {}

Button::Button(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, [this] { clicks_.fire(); });
}

}  // namespace larkbox::app
