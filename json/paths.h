// The writing of paths shared by Path/GetRelPath and the path matches of the
// result containers.
#pragma once

#include <string>

namespace vozaz {

class TQJson;

namespace detail {

// Appends the step from AParent down to its child AChild at AIndex: the
// delimiter and the name, or "[AIndex]" for an array element or an unnamed
// member. A top node (AParent nullptr) is always the delimiter and its name.
// AIndex -1: the child's index is looked up when the step needs it.
void AppendPathStep(std::u16string& APath, const TQJson* AParent, const TQJson* AChild, int AIndex,
                    char16_t ADelimiter);

}  // namespace detail
}  // namespace vozaz
