// Values that pass through JSON text. Interim until the encoder and parser
// land: containers have no text yet and text is stored as a string.
#include "json/vozaz.h"

namespace vozaz {

std::u16string TQJson::JsonText() const { return std::u16string(); }

void TQJson::SetValueFromText(std::u16string_view AText) { SetAsString(AText); }

}  // namespace vozaz
