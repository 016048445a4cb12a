// The JSON text of a node. Interim until the encoder lands.
#include "json/vozaz.h"

namespace vozaz {

std::u16string TQJson::JsonText() const { return std::u16string(); }

}  // namespace vozaz
