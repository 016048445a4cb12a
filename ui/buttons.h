// Push buttons.
#pragma once

#include <string>

#include "ui/control.h"

namespace ui {

// A push button with a caption (bitmap buttons of this toolkit carry no glyph).
class TBitBtn : public TControl {
 public:
  explicit TBitBtn(TComponent* AOwner);

  std::u16string Caption() const;
  void SetCaption(const std::u16string& ACaption);

  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& AEvent) { FOnClick = AEvent; }

  // Presses the button: runs the click event. Exceptions from the handler
  // pass to the caller; a click by the user reports them instead.
  void Click();

 private:
  TNotifyEvent FOnClick;
};

}  // namespace ui
