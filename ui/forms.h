// Forms (top-level windows) and the application object that runs them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/graphics.h"

class QApplication;

namespace ui {

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  // Run the create event once (made through ui::Create) and the destroy event
  // once (ended through Free), so both run before the first paint and at the
  // window's end.
  void AfterConstruction() override;
  void BeforeDestruction() override;

  std::u16string Caption() const;
  void SetCaption(const std::u16string& ACaption);
  void SetClientWidth(int AWidth);
  void SetClientHeight(int AHeight);
  TColor Color() const { return FColor; }
  void SetColor(TColor AColor);
  // The font of the form and, through Qt's inheritance, of its controls.
  TFont* Font() { return &FFont; }

  const TNotifyEvent& OnCreate() const { return FOnCreate; }
  void SetOnCreate(const TNotifyEvent& AEvent) { FOnCreate = AEvent; }
  const TNotifyEvent& OnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(const TNotifyEvent& AEvent) { FOnDestroy = AEvent; }

  void Show();
  bool Visible() const;
  // Closes the window; closing the application's main form ends its loop.
  void Close();

 private:
  friend class FormWidget;
  // The window was closed, by the user or by Close.
  void Closed();
  void FontChanged();

  TColor FColor = clBtnFace;
  TFont FFont;
  TNotifyEvent FOnCreate;
  TNotifyEvent FOnDestroy;
  bool FCreated = false;
  bool FDestroyed = false;
};

// The program's application object: sets up Qt, holds the main form and runs
// the event loop. The one made last is ui::Application.
class TApplication : public TComponent {
 public:
  // Qt keeps argc and argv for the application's life.
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // Connects to the window system. Without a display Qt stops the program
  // with its own message, unless QT_QPA_PLATFORM names a platform that needs
  // none (offscreen).
  void Initialize();

  // Every top-level Qt window has its own taskbar button, so this records the
  // program's choice; it changes nothing on this platform.
  bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
  void SetMainFormOnTaskBar(bool AValue) { FMainFormOnTaskBar = AValue; }

  // Makes a form owned by the application and stores it in AReference before
  // its create event runs. The first form made is the main form. When the
  // form is freed, AReference (which must outlive it) is set to nullptr.
  template <class T>
  void CreateForm(T*& AReference) {
    T* form = new T(this);
    AReference = form;
    AddForm(form, [&AReference] { AReference = nullptr; });
    try {
      form->AfterConstruction();
    } catch (...) {
      form->Free();
      throw;
    }
  }

  TForm* MainForm() const { return FMainForm; }

  // Shows the main form and runs the event loop until it closes, then frees
  // the forms the application made.
  void Run();
  // Ends the event loop.
  void Terminate();

 private:
  friend class TForm;
  struct FormEntry {
    TForm* Form;
    std::function<void()> ClearReference;
  };
  void AddForm(TForm* AForm, std::function<void()> AClearReference);
  void FormDestroyed(TForm* AForm);

  int& FArgc;
  char** FArgv;
  std::unique_ptr<QApplication> FQtApplication;
  bool FMainFormOnTaskBar = false;
  TForm* FMainForm = nullptr;
  std::vector<FormEntry> FForms;
  bool FTerminated = false;
};

extern TApplication* Application;

}  // namespace ui
