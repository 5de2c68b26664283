// The control kinds of the layout on Qt widgets. Each visual kind reports a click
// (press and release inside the control) through its clicked signal; MainWindow
// forwards it to the handler bound to the control's layout name.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

namespace larkbox {

// Tells a click from other mouse traffic: a left-button press and a release inside
// the same control.
class ClickTracker final {
 public:
  void press(const QMouseEvent* event);
  // True when this release completes a click on widget.
  bool release(const QWidget* widget, const QMouseEvent* event);

 private:
  bool pressed_ = false;
};

// Text on a transparent ground, wrapped inside the label's rectangle. The caption
// keeps its CR LF line breaks as given; only the display turns them into line
// breaks. Lines are set at the line spacing of the layout's Windows faces (1.32 of
// the pixel size), not at the taller spacing of the CJK fallback faces, so that
// multi-line captions fit the boxes the layout gives them.
class Label final : public QLabel {
  Q_OBJECT
 public:
  explicit Label(QWidget* parent);
  QString caption() const { return caption_; }
  void setCaption(const QString& caption);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString caption_;
  ClickTracker click_;
};

// Shows one picture stretched into its rectangle, or nothing.
class PictureBox final : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent);
  // Decodes a whole JPEG or PNG file. Empty or undecodable bytes clear the box and
  // return false; the next valid picture replaces whatever was shown.
  bool setPicture(const QByteArray& encodedImage);
  void setPixmap(QPixmap pixmap);
  const QPixmap& pixmap() const { return pixmap_; }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap pixmap_;
  ClickTracker click_;
};

// One-line text field on a translucent ground.
class EditBox final : public QLineEdit {
  Q_OBJECT
 public:
  explicit EditBox(QWidget* parent);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ClickTracker click_;
};

// Captioned frame holding other controls at positions relative to its own corner.
class GroupBox final : public QGroupBox {
  Q_OBJECT
 public:
  explicit GroupBox(QWidget* parent);
};

// Push button; QPushButton's own clicked signal reports the click.
class Button final : public QPushButton {
  Q_OBJECT
 public:
  explicit Button(QWidget* parent);
};

}  // namespace larkbox
