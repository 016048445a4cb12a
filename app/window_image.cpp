#include "app/window_image.h"

#include <QApplication>
#include <QPixmap>
#include <QPushButton>

namespace Unit1 {

bool FillModeFromText(const std::string& AText, TFillMode& AMode) {
  if (AText == "ownerdata") AMode = fmOwnerData;
  else if (AText == "direct") AMode = fmDirect;
  else return false;
  return true;
}

bool SaveWindowImage(TForm1* AForm, TFillMode AMode, const std::string& AFileName) {
  QWidget* window = AForm->Handle();
  // Visible to Qt, so it lays out and paints, but never mapped on a screen.
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->show();
  QApplication::processEvents();
  // Pressed through Qt, as a user's click would be.
  if (AMode == fmOwnerData) static_cast<QPushButton*>(AForm->BitBtn1->Handle())->click();
  if (AMode == fmDirect) static_cast<QPushButton*>(AForm->BitBtn2->Handle())->click();
  QApplication::processEvents();
  const bool saved = window->grab().save(QString::fromStdString(AFileName), "PNG");
  window->hide();
  window->setAttribute(Qt::WA_DontShowOnScreen, false);
  return saved;
}

}  // namespace Unit1
