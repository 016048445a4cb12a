#include "ui/qt_bridge.h"

#include <QApplication>
#include <QPalette>

namespace ui::bridge {

QColor ToQColor(TColor AColor) {
  switch (AColor) {
    case clBtnFace: return QApplication::palette().color(QPalette::Button);
    case clWindowText: return QApplication::palette().color(QPalette::WindowText);
    default:
      return QColor(static_cast<int>(AColor & 0xFF), static_cast<int>((AColor >> 8) & 0xFF),
                    static_cast<int>((AColor >> 16) & 0xFF));
  }
}

QFont ToQFont(const TFont& AFont) {
  QFont font = QApplication::font();
  // A font that is not installed, or lacks a script (Chinese, for one), is
  // stood in for by Qt's font matching, character by character.
  if (!AFont.Name().empty()) font.setFamilies({ToQString(AFont.Name())});
  if (AFont.Height() != 0) font.setPointSizeF(AFont.PointSize());
  return font;
}

}  // namespace ui::bridge
