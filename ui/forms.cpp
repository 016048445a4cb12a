/*
 * Runs forms as Qt windows under one application object. The first form added becomes the main
 * one; Run shows it, stays in Qt's event loop until the main form closes or Terminate is called,
 * and then frees the forms still registered. A form being destroyed reports to the application,
 * which clears the reference kept for it and drops its entry.
 */
#include "ui/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPalette>

#include "ui/qt_bridge.h"

namespace ui {

TApplication* Application = nullptr;

// The window of a form: tells the form when it was closed.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(TForm* AForm) : FForm(AForm) {}

 protected:
  void closeEvent(QCloseEvent* AEvent) override {
    QWidget::closeEvent(AEvent);
    FForm->Closed();
  }

 private:
  TForm* FForm;
};

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, new FormWidget(this)) {
  Handle()->setAutoFillBackground(true);
  SetColor(FColor);
  FFont.OnChange = [this] { FontChanged(); };
}

TForm::~TForm() {
  if (Application) Application->FormDestroyed(this);
}

void TForm::AfterConstruction() {
  // The flag is set before the event runs, so a second call, even from inside the handler, does
  // nothing.
  if (FCreated) return;
  FCreated = true;
  if (FOnCreate) FOnCreate(this);
}

void TForm::BeforeDestruction() {
  if (FDestroyed) return;
  FDestroyed = true;
  if (FOnDestroy) FOnDestroy(this);
}

std::u16string TForm::Caption() const { return bridge::FromQString(Handle()->windowTitle()); }

void TForm::SetCaption(const std::u16string& ACaption) {
  Handle()->setWindowTitle(bridge::ToQString(ACaption));
}

void TForm::SetClientWidth(int AWidth) { SetWidth(AWidth); }
void TForm::SetClientHeight(int AHeight) { SetHeight(AHeight); }

void TForm::SetColor(TColor AColor) {
  FColor = AColor;
  QPalette palette = Handle()->palette();
  palette.setColor(QPalette::Window, bridge::ToQColor(AColor));
  Handle()->setPalette(palette);
}

void TForm::FontChanged() {
  Handle()->setFont(bridge::ToQFont(FFont));
  QPalette palette = Handle()->palette();
  palette.setColor(QPalette::WindowText, bridge::ToQColor(FFont.Color()));
  Handle()->setPalette(palette);
}

void TForm::Show() { Handle()->show(); }
bool TForm::Visible() const { return Handle()->isVisible(); }
void TForm::Close() { Handle()->close(); }

// Closing does not free the form; closing the main one only ends the loop, and Run frees it after
// that.
void TForm::Closed() {
  if (Application && Application->MainForm() == this) Application->Terminate();
}

TApplication::TApplication(int& argc, char** argv)
    : TComponent(nullptr), FArgc(argc), FArgv(argv) {
  Application = this;
}

TApplication::~TApplication() {
  // Forms and their widgets go while Qt is still up.
  DestroyComponents();
  FQtApplication.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  // An existing QApplication is used as it is; FQtApplication then stays empty, so the destructor
  // does not delete it.
  if (QApplication::instance()) return;
  FQtApplication = std::make_unique<QApplication>(FArgc, FArgv);
  // The loop ends when the main form closes, not when the last window does.
  QApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::AddForm(TForm* AForm, std::function<void()> AClearReference) {
  if (!FMainForm) FMainForm = AForm;
  FForms.push_back({AForm, std::move(AClearReference)});
}

void TApplication::FormDestroyed(TForm* AForm) {
  if (FMainForm == AForm) FMainForm = nullptr;
  for (auto it = FForms.begin(); it != FForms.end(); ++it) {
    if (it->Form == AForm) {
      it->ClearReference();
      FForms.erase(it);
      return;
    }
  }
}

void TApplication::Run() {
  // A Terminate before Run, say from a form's create handler, skips the loop, since exit() has no
  // effect before exec().
  if (FMainForm && !FTerminated) {
    FMainForm->Show();
    QApplication::exec();
  }
  // Cleared so that Run can be called again. Each Free below removes its entry through ~TForm and
  // FormDestroyed, which is what ends the loop.
  FTerminated = false;
  while (!FForms.empty()) FForms.back().Form->Free();
}

void TApplication::Terminate() {
  FTerminated = true;
  QCoreApplication::exit(0);
}

}  // namespace ui
