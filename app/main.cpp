// The record list program.
//   recordlist                                   shows the window
//   recordlist --screenshot FILE [ownerdata|direct]
//       builds the window without showing it, presses the named button,
//       renders the window into the PNG file FILE and exits
#include <QtGlobal>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/Unit1.h"
#include "app/window_image.h"

using namespace Unit1;

namespace {

int Usage() {
  std::fputs("usage: recordlist [--screenshot FILE [ownerdata|direct]]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool screenshot = argc > 1 && std::strcmp(argv[1], "--screenshot") == 0;
  std::string imageFile;
  TFillMode mode = fmNone;
  if (screenshot) {
    if (argc < 3 || argc > 4) return Usage();
    imageFile = argv[2];
    if (argc == 4 && !FillModeFromText(argv[3], mode)) return Usage();
    // Rendering needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  }

  ui::TApplication application(argc, argv);
  ui::Application->Initialize();
  ui::Application->SetMainFormOnTaskBar(true);
  ui::Application->CreateForm(Form1);
  if (screenshot) {
    if (!SaveWindowImage(Form1, mode, imageFile)) {
      std::fprintf(stderr, "recordlist: cannot write %s\n", imageFile.c_str());
      return 1;
    }
    return 0;
  }
  ui::Application->Run();
  return 0;
}
