// Renders the window offscreen in each mode into PNG files in the build
// folder, for a person to look at: recordlist_start.png,
// recordlist_ownerdata.png and recordlist_direct.png.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <string>

#include "app/window_image.h"
#include "form_helpers.h"

using namespace test_ui;

namespace {

// True when every character of AText is drawn from a font that has a glyph
// for it, so none shows as an empty box.
bool FontsCover(const QFont& AFont, const QString& AText) {
  QTextLayout layout(AText, AFont);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (quint32 glyph : run.glyphIndexes())
      if (glyph == 0) return false;  // glyph 0 is the "missing" box
  }
  for (QChar ch : AText) {
    bool covered = false;
    for (const QGlyphRun& run : layout.glyphRuns())
      covered = covered || run.rawFont().supportsCharacter(ch);
    if (!covered) return false;
  }
  return true;
}

TEST(WindowImage, TheChineseTextsHaveGlyphs) {
  FormHolder form;
  const QFont font = form->Handle()->font();
  EXPECT_TRUE(FontsCover(font, QString::fromUtf8("直接")));
  EXPECT_TRUE(FontsCover(font, kTestText));
}

TEST(WindowImage, RendersEachModeIntoAPngFile) {
  const struct {
    Unit1::TFillMode mode;
    const char* file;
  } cases[] = {{Unit1::fmNone, "recordlist_start.png"},
               {Unit1::fmOwnerData, "recordlist_ownerdata.png"},
               {Unit1::fmDirect, "recordlist_direct.png"}};
  for (const auto& c : cases) {
    FormHolder form;
    const std::string path = std::string(VOZAZ_TEST_OUTPUT_DIR) + "/" + c.file;
    ASSERT_TRUE(Unit1::SaveWindowImage(form.get(), c.mode, path)) << path;
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull()) << path;
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(624, 441));
    EXPECT_EQ(RowCount(form->ListView1), c.mode == Unit1::fmNone ? 0 : 1001);
  }
}

}  // namespace
