/*
 * Wraps a QPushButton as a toolkit control, passing its clicked signal to Click and from there to
 * the bound event.
 */
#include "ui/buttons.h"

#include <QPushButton>

#include "ui/qt_bridge.h"

namespace ui {

TBitBtn::TBitBtn(TComponent* AOwner) : TControl(AOwner, new QPushButton) {
  // The lambda holds a plain `this`; deleting the widget in ~TControl ends the connection.
  QObject::connect(static_cast<QPushButton*>(Handle()), &QPushButton::clicked, [this] {
    try {
      Click();
    } catch (...) {
      HandleException();
    }
  });
}

std::u16string TBitBtn::Caption() const {
  return bridge::FromQString(static_cast<QPushButton*>(Handle())->text());
}

void TBitBtn::SetCaption(const std::u16string& ACaption) {
  static_cast<QPushButton*>(Handle())->setText(bridge::ToQString(ACaption));
}

void TBitBtn::Click() {
  if (FOnClick) FOnClick(this);
}

}  // namespace ui
