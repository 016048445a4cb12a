// Controls: rectangles on a parent, with anchors and a place in the parent's
// tab order, each shown by one Qt widget.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "platform/events.h"
#include "ui/component.h"

namespace ui {

enum TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = platform::TSet<TAnchorKind>;
enum TBevelEdge : uint8_t { beLeft, beTop, beRight, beBottom };
using TBevelEdges = platform::TSet<TBevelEdge>;

class TWinControl;

class TControl : public TComponent {
 public:
  ~TControl() override;

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int ALeft);
  void SetTop(int ATop);
  void SetWidth(int AWidth);
  void SetHeight(int AHeight);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

  TWinControl* Parent() const { return FParent; }
  // Places the control on AParent, last in its tab order (nullptr takes it off).
  void SetParent(TWinControl* AParent);

  // Sides of the parent the control keeps its distance to when the parent
  // resizes; anchored to both left and right, it widens with the parent.
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors AAnchors);

  // Position among the parent's controls when moving the focus with Tab;
  // -1 without a parent. Setting it moves the control there and shifts the others.
  int TabOrder() const;
  void SetTabOrder(int ATabOrder);

  // The Qt widget that shows the control.
  QWidget* Handle() const { return FHandle; }

 protected:
  // The control owns AHandle.
  TControl(TComponent* AOwner, QWidget* AHandle);
  // Called after the control's bounds were set.
  virtual void Resized() {}

 private:
  friend class TWinControl;
  // Takes the current bounds and parent size as the origin of anchoring.
  void FixAnchorOrigin();
  void ApplyAnchors();

  QPointer<QWidget> FHandle;
  TWinControl* FParent = nullptr;
  TAnchors FAnchors{akLeft, akTop};
  QRect FOriginBounds;
  QSize FOriginParentSize;
};

// A control that holds other controls; destroying it destroys them first.
class TWinControl : public TControl {
 public:
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  // The controls in tab order.
  TControl* Controls(int AIndex) const { return FControls.at(AIndex); }

  int ClientWidth() const;
  int ClientHeight() const;

 protected:
  TWinControl(TComponent* AOwner, QWidget* AHandle);
  // Qt tells a hidden widget of its new size only when it is shown, so the
  // controls follow a size set through the toolkit at once.
  void Resized() override { AlignControls(); }
  // Moves and sizes the anchored controls to the current client size.
  void AlignControls();

 private:
  friend class TControl;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  void UpdateTabChain();

  std::vector<TControl*> FControls;
};

}  // namespace ui
