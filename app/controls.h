// The control kinds of the layout on Qt widgets. Every clickable kind reports its
// clicks through one path, its Clickable part: MainWindow gives each the handler
// forwarding to whatever is bound to the control's id at that moment.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace larkbox::app {

// Tells a click from other mouse traffic, a left-button press and a release inside
// the same control, and runs the control's click handler for it.
class ClickTracker final {
 public:
  void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }
  void press(const QMouseEvent* event);
  // Runs the handler when this release completes a click on widget.
  void release(const QWidget* widget, const QMouseEvent* event);
  // A click that the toolkit has already recognised (a push button's).
  void fire() const;

 private:
  std::function<void()> handler_;
  bool pressed_ = false;
};

// The part every clickable control has: its click tracker.
class Clickable {
 public:
  virtual ~Clickable() = default;
  ClickTracker& clicks() { return clicks_; }

 protected:
  ClickTracker clicks_;
};

// Text on a transparent ground, wrapped inside the label's rectangle. The caption
// keeps its CR LF line breaks as given; only the display turns them into line
// breaks. Lines are set at the line spacing of the layout's Windows faces (1.32 of
// the pixel size), not at the taller spacing of the CJK fallback faces, so that
// multi-line captions fit the boxes the layout gives them.
// A label with columns (a row of the recent matches) sets its caption's tab-separated
// cells on one line, each from its column's left edge, cut at the next column, and
// centred in the label's height. While emphasised it is drawn in its emphasis colour.
class Label final : public QLabel, public Clickable {
  Q_OBJECT
 public:
  explicit Label(QWidget* parent);
  QString caption() const { return caption_; }
  void setCaption(const QString& caption);
  // Left edges in the label's pixels.
  void setColumns(QList<int> lefts) { columns_ = std::move(lefts); }
  void setEmphasisColour(const QColor& colour) { emphasisColour_ = colour; }
  bool emphasised() const { return emphasised_; }
  void setEmphasised(bool emphasised);
  // The colour the text is drawn in now.
  QColor textColour() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void paintCells(QPainter& painter);

  QString caption_;
  QList<int> columns_;
  QColor emphasisColour_;
  bool emphasised_ = false;
};

// Shows one picture stretched into its rectangle, or nothing.
class PictureBox final : public QWidget, public Clickable {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent);
  // Decodes a whole JPEG or PNG file. Empty or undecodable bytes clear the box and
  // return false; the next valid picture replaces whatever was shown. A known format
  // ("PNG") spares the decoder from trying every image format it has.
  bool setPicture(const QByteArray& encodedImage, const char* format = nullptr);
  void setPixmap(QPixmap pixmap);
  const QPixmap& pixmap() const { return pixmap_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap pixmap_;
};

// One-line text field on a translucent ground.
class EditBox final : public QLineEdit, public Clickable {
  Q_OBJECT
 public:
  explicit EditBox(QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
};

// Captioned frame holding other controls at positions relative to its own corner.
class GroupBox final : public QGroupBox {
  Q_OBJECT
 public:
  explicit GroupBox(QWidget* parent);
};

// Push button; QPushButton's own recognition of a click (mouse or keyboard) feeds
// its tracker.
class Button final : public QPushButton, public Clickable {
  Q_OBJECT
 public:
  explicit Button(QWidget* parent);
};

}  // namespace larkbox::app
