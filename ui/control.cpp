/*
 * Places controls on their parents and keeps their anchors, tab order and lifetime in step with
 * the Qt widgets that show them. Setting bounds, parent or anchors records the current bounds and
 * parent size as an origin. When a parent's size changes, by Qt's resize event or through
 * SetBounds, each child's place is worked out afresh from that origin. Parent and child point at
 * each other, so a control leaves its parent's list before its widget goes.
 */
#include "ui/control.h"

#include <QEvent>
#include <algorithm>

namespace ui {

namespace {

// Re-applies the anchors of a control's children whenever Qt resizes it.
class ResizeWatcher : public QObject {
 public:
  ResizeWatcher(QObject* AWatched, std::function<void()> AOnResize)
      : QObject(AWatched), FOnResize(std::move(AOnResize)) {
    AWatched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Resize) FOnResize();
    // False lets the widget handle the event as usual.
    return false;
  }

 private:
  std::function<void()> FOnResize;
};

}  // namespace

TControl::TControl(TComponent* AOwner, QWidget* AHandle) : TComponent(AOwner), FHandle(AHandle) {}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
  // The QPointer is null if Qt has already deleted the widget, for instance with a parent widget,
  // and deleting null does nothing.
  delete FHandle.data();
}

int TControl::Left() const { return FHandle->x(); }
int TControl::Top() const { return FHandle->y(); }
int TControl::Width() const { return FHandle->width(); }
int TControl::Height() const { return FHandle->height(); }

void TControl::SetLeft(int ALeft) { SetBounds(ALeft, Top(), Width(), Height()); }
void TControl::SetTop(int ATop) { SetBounds(Left(), ATop, Width(), Height()); }
void TControl::SetWidth(int AWidth) { SetBounds(Left(), Top(), AWidth, Height()); }
void TControl::SetHeight(int AHeight) { SetBounds(Left(), Top(), Width(), AHeight); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // move() and resize() rather than setGeometry(): for a window, the position
  // is that of its frame and the size that of its client area.
  FHandle->move(ALeft, ATop);
  FHandle->resize(std::max(AWidth, 0), std::max(AHeight, 0));
  FixAnchorOrigin();
  Resized();
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (FParent) FParent->RemoveControl(this);
  FParent = AParent;
  if (FParent) {
    FHandle->setParent(FParent->Handle());
    FParent->InsertControl(this);
    FHandle->show();  // shown whenever its parent is
  } else {
    FHandle->setParent(nullptr);
  }
  FixAnchorOrigin();
}

void TControl::SetAnchors(TAnchors AAnchors) {
  FAnchors = AAnchors;
  FixAnchorOrigin();
}

int TControl::TabOrder() const {
  if (!FParent) return -1;
  const auto& list = FParent->FControls;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TControl::SetTabOrder(int ATabOrder) {
  if (!FParent) return;
  auto& list = FParent->FControls;
  list.erase(std::find(list.begin(), list.end(), this));
  // The control is already out of the list, so the list size is the last place: among three
  // controls, 9 becomes 2.
  const int place = std::clamp(ATabOrder, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + place, this);
  FParent->UpdateTabChain();
}

void TControl::FixAnchorOrigin() {
  FOriginBounds = QRect(Left(), Top(), Width(), Height());
  if (FParent) FOriginParentSize = QSize(FParent->ClientWidth(), FParent->ClientHeight());
}

// Works from the origin, not the last result, so repeated calls do not add up. A control 100 wide,
// anchored left and right in a parent 300 wide, shrinks to 0 at 150 and is 100 again at 300.
void TControl::ApplyAnchors() {
  if (!FParent) return;
  const int dx = FParent->ClientWidth() - FOriginParentSize.width();
  const int dy = FParent->ClientHeight() - FOriginParentSize.height();
  QRect r = FOriginBounds;
  if (FAnchors.Contains(akRight)) {
    if (FAnchors.Contains(akLeft)) r.setWidth(std::max(r.width() + dx, 0));
    else r.moveLeft(r.left() + dx);
  }
  if (FAnchors.Contains(akBottom)) {
    if (FAnchors.Contains(akTop)) r.setHeight(std::max(r.height() + dy, 0));
    else r.moveTop(r.top() + dy);
  }
  // SetBounds here would record the result as a new origin and lose the widths clamped to 0.
  FHandle->move(r.topLeft());
  FHandle->resize(r.size());
}

TWinControl::TWinControl(TComponent* AOwner, QWidget* AHandle) : TControl(AOwner, AHandle) {
  new ResizeWatcher(AHandle, [this] { AlignControls(); });
}

// Each Free takes the child off the list through RemoveControl, which is what ends the loop.
TWinControl::~TWinControl() {
  // Children go first, while this control and its widget still exist.
  while (!FControls.empty()) FControls.back()->Free();
}

int TWinControl::ClientWidth() const { return Handle()->width(); }
int TWinControl::ClientHeight() const { return Handle()->height(); }

void TWinControl::AlignControls() {
  for (TControl* control : FControls) control->ApplyAnchors();
}

void TWinControl::InsertControl(TControl* AControl) {
  FControls.push_back(AControl);
  UpdateTabChain();
}

void TWinControl::RemoveControl(TControl* AControl) {
  // The control must be in the list: erasing at end() is undefined.
  FControls.erase(std::find(FControls.begin(), FControls.end(), AControl));
  UpdateTabChain();
}

void TWinControl::UpdateTabChain() {
  for (size_t i = 1; i < FControls.size(); ++i)
    QWidget::setTabOrder(FControls[i - 1]->Handle(), FControls[i]->Handle());
}

}  // namespace ui
