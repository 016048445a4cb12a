// Unit zuruzoz: ready-made comparisons of two values reached through untyped
// pointers, in the shape of the list comparers, and the shared instance.
#pragma once

#include <cstdint>

namespace zuruzoz {

// Stateless: every method ignores its object, so any instance serves. The
// methods are non-static so that they bind as method-pointer comparers.
class TDUZUdavovoz {
 public:
  // The two pointers' own low 32 bits as signed integers: -1, 0 or 1.
  int IntComp(void* P1, void* P2);
  // The 64-bit signed integers P1 and P2 point to: -1, 0 or 1.
  int Int64Comp(void* P1, void* P2);
  // The 32-bit floats P1 and P2 point to, exactly: -1, 0 or 1; -1 when
  // either is not a number.
  int SingleComp(void* P1, void* P2);
  // The same for 64-bit floats.
  int FloatComp(void* P1, void* P2);
  // The std::u16string variables P1 and P2 point to, code unit by code unit:
  // the difference of the first differing units (0 when equal).
  int DAdevarWComp(void* P1, void* P2);
  // The same with ASCII letters compared as upper case.
  int DAdevarWCompI(void* P1, void* P2);
  // The integer as a pointer (sign-extended) and back (the low 32 bits).
  void* Int2Pointer(int32_t V);
  int32_t Pointer2Int(void* V);
};

// The shared instance, alive from start-up to shutdown.
extern TDUZUdavovoz* const DefaultComparor;

}  // namespace zuruzoz
