// A library of the consumer that keeps a document in its resources.
#include "json/vozaz.h"

std::u16string SampleFromResource() {
  vozaz::TQJson sample;
  sample.LoadFromResource(platform::HInstance(), u"SAMPLE");
  return sample.ValueByName(u"from", u"");
}
