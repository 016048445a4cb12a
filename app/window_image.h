// Renders the record list window into a PNG file without showing it, so the
// window can be seen on a machine without a display.
#pragma once

#include <string>

#include "app/Unit1.h"

namespace Unit1 {

// Which button is pressed before rendering.
enum TFillMode : uint8_t { fmNone, fmOwnerData, fmDirect };

// Reads "ownerdata" or "direct"; false for any other word.
bool FillModeFromText(const std::string& AText, TFillMode& AMode);

// Presses the button of AMode, renders AForm into AFileName and hides the
// window again. False when the file cannot be written.
bool SaveWindowImage(TForm1* AForm, TFillMode AMode, const std::string& AFileName);

}  // namespace Unit1
