// Colours and fonts of forms and controls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ui {

// A plain colour as 0x00BBGGRR, or a system colour (high byte 0xFF) that
// follows the desktop's palette.
using TColor = uint32_t;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clWindowText = 0xFF000008;

// Designed sizes are in pixels at this many dots per inch; the toolkit scales
// them with the screen as Qt's high-dpi handling does.
constexpr int DesignPixelsPerInch = 96;

// A font description. An empty name and a zero height mean the desktop's own.
// Height is in pixels at DesignPixelsPerInch; a negative height gives the
// character height, as designed forms store it (-12 is 9 points).
class TFont {
 public:
  const std::u16string& Name() const { return FName; }
  void SetName(const std::u16string& AName);
  int Height() const { return FHeight; }
  void SetHeight(int AHeight);
  TColor Color() const { return FColor; }
  void SetColor(TColor AColor);

  // Size in points, or 0 for the desktop's size.
  double PointSize() const;

  // Called after every change, by the control that shows the font.
  std::function<void()> OnChange;

 private:
  void Changed();

  std::u16string FName;
  int FHeight = 0;
  TColor FColor = clWindowText;
};

}  // namespace ui
