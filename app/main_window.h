// The program's one window: a frameless, skinned 621 x 742 window holding every
// control of the layout under its layout name (the widget's object name, Chinese
// names included). The handlers reach it through WindowControls and register their
// clicks with onClick; the window itself knows nothing of look-ups or presets.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "stats/background_runner.h"
#include "stats/lookups.h"
#include "stats/program_constants.h"
#include "stats/window_controls.h"

class QStackedWidget;

namespace larkbox {

class MainWindow final : public QWidget, public WindowControls {
  Q_OBJECT

 public:
  static constexpr int kWidth = 621;
  static constexpr int kHeight = 742;
  // The skin's title area: the window can be dragged by it.
  static constexpr int kTitleHeight = 32;

  // The session must outlive the window.
  MainWindow(const ProgramConstants& constants, LookUpSession& session, QWidget* parent = nullptr);
  ~MainWindow() override;

  // WindowControls, by layout name. Unknown names and controls of another kind read
  // as empty / false / 0 and ignore writes.
  Text caption(std::string_view control) const override;
  void setCaption(std::string_view control, const Text& caption) override;
  bool visible(std::string_view control) const override;
  void setVisible(std::string_view control, bool visible) override;
  void setPicture(std::string_view control, const Bytes& encodedImage) override;
  Text content(std::string_view control) const override;
  void setContent(std::string_view control, const Text& content) override;
  int currentPage(std::string_view control) const override;
  // Pages 1 to 4; any other number is ignored.
  void setCurrentPage(std::string_view control, int page) override;
  using QWidget::setVisible;

  // Binds the click of a label, picture box, button or the edit box. A later binding
  // for the same control replaces the earlier one; a null handler removes it.
  void onClick(std::string_view control, std::function<void()> handler);
  // The created event, raised once by raiseCreated before the window is first shown.
  void onCreated(std::function<void()> handler);
  void raiseCreated();

  // Destroys the window once control is back in the message loop: the handler that
  // asks for it runs to its end first, and no further close confirmation is asked.
  void destroyLater();

  // Whether a look-up is running (the window then shows the busy cursor), and whether
  // no background work at all is running (the default avatar's download included).
  bool busy() const { return runner_.busy(); }
  bool backgroundIdle() const { return runner_.idle(); }

  // The control with this layout name (a QWidget, or a plain QObject for the
  // non-visual archive component), or null.
  QObject* findControl(std::string_view name) const;
  QWidget* findControlWidget(std::string_view name) const;

  // Bytes of the decoded pictures the window holds right now: the background, the
  // icon and every picture box's picture, at the size and depth they are kept in.
  // The start-up bench adds this to its memory allowance.
  qint64 heldPictureBytes() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void createSkin();
  void createControls();
  void createOverviewPage(QWidget* page);
  void createToolsPage(QWidget* page);
  void createAboutPage(QWidget* page);
  void createSquadPage(QWidget* page);
  void bindEvents();
  void runClick(const QString& control);

  template <typename Control>
  Control* make(QWidget* parent, const char* name, int left, int top, int width, int height);
  template <typename Control>
  Control* find(std::string_view name) const;

  ProgramConstants constants_;
  // Declared before the look-up context that refers to it; destroyed after it, so no
  // job is applied once the context is gone (nothing is applied during destruction).
  BackgroundRunner runner_;
  LookUpContext lookUps_;
  QStackedWidget* tab_ = nullptr;
  QPixmap background_;
  QPixmap icon_;
  std::map<QString, std::function<void()>> clickHandlers_;
  std::function<void()> createdHandler_;
  bool destroying_ = false;
  bool dragging_ = false;
  QPoint dragOffset_;
};

}  // namespace larkbox
