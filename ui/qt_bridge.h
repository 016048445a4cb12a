// Conversions between the toolkit's values and Qt's, for the toolkit's own
// sources (not part of its interface).
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <string>

#include "ui/graphics.h"

namespace ui::bridge {

inline QString ToQString(const std::u16string& AText) {
  return QString::fromUtf16(AText.data(), static_cast<qsizetype>(AText.size()));
}

inline std::u16string FromQString(const QString& AText) {
  return std::u16string(reinterpret_cast<const char16_t*>(AText.utf16()),
                        static_cast<size_t>(AText.size()));
}

// System colours take the application palette's colour of the same role.
QColor ToQColor(TColor AColor);

// The font described, based on the desktop's font for what it leaves open.
QFont ToQFont(const TFont& AFont);

}  // namespace ui::bridge
