// What the node class needs to know of the result containers before the
// containers themselves are declared (json/containers.h, included at the end
// of json/vozaz.h).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/events.h"

namespace vozaz {

// What a regular-expression match over nodes tests; member k is bit k.
enum TQJsonMatchSetting : uint8_t {
  jmsIgnoreCase,  // letters match either case
  jmsNest,        // the children of a container are tested too, at every depth
  jmsMatchName,   // a node whose name matches is a hit
  jmsMatchPath,   // a node whose Path matches is a hit
  jmsMatchValue   // a value node (not an array or object) whose AsString matches is a hit
};
using TQJsonMatchSettings = platform::TSet<TQJsonMatchSetting>;

class IQJsonContainer;
class TQJsonEnumerator;

}  // namespace vozaz
