/*
 * Passes font changes on to the OnChange handler, if one is set, and stays silent when the new
 * value equals the old.
 */
#include "ui/graphics.h"

#include <cstdlib>

namespace ui {

void TFont::SetName(const std::u16string& AName) {
  if (AName == FName) return;
  FName = AName;
  Changed();
}

void TFont::SetHeight(int AHeight) {
  if (AHeight == FHeight) return;
  FHeight = AHeight;
  Changed();
}

void TFont::SetColor(TColor AColor) {
  if (AColor == FColor) return;
  FColor = AColor;
  Changed();
}

// The sign is dropped: -16 and 16 both give 16 * 72 / 96 = 12 points.
double TFont::PointSize() const { return std::abs(FHeight) * 72.0 / DesignPixelsPerInch; }

void TFont::Changed() {
  if (OnChange) OnChange();
}

}  // namespace ui
