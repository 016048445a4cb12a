// Setting a node's value from JSON text. Interim until the parser lands: the
// text is stored as a string, as for text that is not JSON.
#include "json/vozaz.h"

namespace vozaz {

void TQJson::SetValueFromText(std::u16string_view AText) { SetAsString(AText); }

}  // namespace vozaz
