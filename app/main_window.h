// The program's one window on Qt: a frameless, skinned window built from the layout
// table, holding every control under its layout name (the widget's object name,
// Chinese names included). The handlers reach it through WindowControls by typed
// control id; the window itself knows nothing of look-ups or presets (the program
// around it: app/program_window.h).
//
// Scale: Qt scales the window for the screen itself (device pixel ratio, including
// QT_SCALE_FACTOR); the window draws its background and icon at the device pixels it
// covers, from their files. It starts centred in the screen's available area; where
// that area is smaller than the window, the whole layout (every rectangle, font size
// and picture) is shown at the one factor that fits it (layout/window_fit.h).
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

#include "app/picture_loading.h"
#include "layout/layout.h"
#include "layout/window_controls.h"
#include "layout/window_events.h"

class QStackedWidget;

namespace larkbox::app {

class MainWindow final : public QWidget, public EventBoundWindow {
  Q_OBJECT

 public:
  // Builds the window hidden, with every control of the layout. The microblog address
  // (GBK) goes into the about page's line. The pictures it shows from the start are
  // kept in the store as drawn and read back from it at the next start
  // (layout/drawn_picture_cache.h); with none, they are decoded at every start.
  explicit MainWindow(const Text& microblogUrl, WindowFileStore store = {});
  ~MainWindow() override;

  // WindowControls. Controls of another kind read as empty / false / 0 and ignore writes.
  Text caption(ControlId control) const override;
  void setCaption(ControlId control, const Text& caption) override;
  bool emphasised(ControlId control) const override;
  void setEmphasised(ControlId control, bool emphasised) override;
  bool visible(ControlId control) const override;
  void setVisible(ControlId control, bool visible) override;
  void setPicture(ControlId control, const Bytes& encodedImage) override;
  Text content(ControlId control) const override;
  void setContent(ControlId control, const Text& content) override;
  int currentPage(ControlId control) const override;
  void setCurrentPage(ControlId control, int page) override;
  MessageAnswer showMessage(const Text& text, MessageKind kind) override;
  std::optional<Text> askForSecret(const Text& prompt) override;
  void destroyLater() override;
  void post(std::function<void()> call) override;
  void setBusy(bool busy) override;
  using QWidget::setVisible;

  // Runs call once, from the event loop, after the window's first paint has ended (at
  // once when that has already happened).
  void afterFirstPaint(std::function<void()> call);
  // Runs the message loop until the last window has closed.
  void runUntilDestroyed();
  // Whether the busy cursor is set.
  bool busy() const { return busy_; }

  // The factor the 96-dpi layout is shown at, within Qt's own scaling: 1, or less
  // where the screen's available area does not hold the window.
  double scale() const { return factor_; }

  // The control with this id: a QWidget, or a plain QObject for the non-visual
  // archive component.
  QObject* control(ControlId id) const;
  QWidget* controlWidget(ControlId id) const;

  // Bytes of the decoded pictures the window holds right now: the background, the
  // icon and every picture box's picture, at the size and depth they are kept in.
  // The start-up bench reports it.
  qint64 heldPictureBytes() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void createSkin();
  // The background and the title icon at the device pixels they cover now.
  void loadSkinPictures();
  // decodeStartPictures for the window's size at this pixel ratio.
  std::future<StartPictures> startDecodingPictures(qreal ratio);
  // The pictures decoded at start (decodeStartPictures) into the skin and the boxes.
  void showStartPictures(StartPictures pictures, qreal ratio);
  // The start pictures as the window shows them now, kept for its size.
  void keepStartPictures();
  // A rectangle of the layout as the window shows it.
  QRect shown(const Rect& layoutRect) const;
  void createControls(const Text& microblogUrl);
  QObject* createControl(const ControlRow& row, QWidget* parent);
  QWidget* parentFor(const ControlRow& row) const;
  void forwardClicks(QObject* control, ControlId id);

  template <typename Control>
  Control* find(ControlId id) const;

  std::map<ControlId, QObject*> controls_;
  QStackedWidget* tab_ = nullptr;
  double factor_ = 1.0;
  qreal picturesRatio_ = 0;  // the device pixel ratio the pictures below are read for
  QPixmap background_;
  QPixmap icon_;
  // The start pictures kept between starts, and whether this start drew them, to be
  // kept once the window has painted (the window's icon as it was decoded, with them).
  DrawnPictureCache drawnPictures_;
  bool picturesToKeep_ = false;
  QImage windowIcon_;
  bool destroying_ = false;
  bool painted_ = false;
  std::function<void()> afterFirstPaint_;
  bool busy_ = false;
  bool dragging_ = false;
  QPoint dragOffset_;
};

}  // namespace larkbox::app
