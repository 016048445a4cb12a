// Small value types that stand for the platform's sets and method pointers.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace platform {

// A set of enumeration members (values 0 to 63), as a bit mask.
template <class E>
class TSet {
  static_assert(std::is_enum_v<E>, "TSet holds enumeration members");

 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> members) {
    for (E m : members) FBits |= Bit(m);
  }

  constexpr bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr uint64_t Bits() const { return FBits; }
  // Takes the mask as given, so bits that match no member stay in and count in Empty and ==. The
  // operators below build their results through it.
  static constexpr TSet FromBits(uint64_t bits) {
    TSet s;
    s.FBits = bits;
    return s;
  }

  constexpr TSet& Include(E m) { FBits |= Bit(m); return *this; }
  constexpr TSet& Exclude(E m) { FBits &= ~Bit(m); return *this; }

  friend constexpr TSet operator|(TSet a, TSet b) { return FromBits(a.FBits | b.FBits); }
  friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.FBits | b.FBits); }
  // Clears in `a` the bits set in `b`: 0b0111 less 0b0101 leaves 0b0010, and members found only in
  // `b` have no effect.
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.FBits & ~b.FBits); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.FBits & b.FBits); }
  friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

 private:
  // The one must be 64 bits wide, since shifting a plain int would fail for the upper members.
  // Member 3 gives 8; a value above 63 would shift past the mask.
  static constexpr uint64_t Bit(E m) { return uint64_t{1} << static_cast<unsigned>(m); }
  uint64_t FBits = 0;
};

// A callback bound to an object: the object plus one of its member functions.
// Empty when default-made; two events are equal when they bind the same object
// and the same member.
template <class Sig>
class TEvent;

template <class R, class... A>
class TEvent<R(A...)> {
 public:
  TEvent() = default;
  TEvent(std::nullptr_t) {}

  template <class C>
  TEvent(C* object, R (C::*method)(A...)) : FObject(object) {
    Store(method);
    // A lambda without captures converts to a plain function pointer, so C is known only inside
    // the thunk and TEvent needs no type for the object.
    FThunk = [](void* o, const unsigned char* code, A... args) -> R {
      R (C::*m)(A...);
      std::memcpy(&m, code, sizeof m);
      return (static_cast<C*>(o)->*m)(std::forward<A>(args)...);
    };
  }

  template <class C>
  TEvent(const C* object, R (C::*method)(A...) const) : FObject(const_cast<C*>(object)) {
    Store(method);
    // The const_cast only lets FObject hold the pointer; this thunk restores const before it
    // calls.
    FThunk = [](void* o, const unsigned char* code, A... args) -> R {
      R (C::*m)(A...) const;
      std::memcpy(&m, code, sizeof m);
      return (static_cast<const C*>(o)->*m)(std::forward<A>(args)...);
    };
  }

  explicit operator bool() const { return FThunk != nullptr; }
  bool Assigned() const { return FThunk != nullptr; }
  void* Data() const { return FObject; }

  R operator()(A... args) const { return FThunk(FObject, FCode, std::forward<A>(args)...); }

  friend bool operator==(const TEvent& a, const TEvent& b) {
    // Whole FCode arrays are compared, which works because Store leaves any bytes it does not fill
    // at their initial zero.
    return a.FObject == b.FObject && a.FThunk == b.FThunk &&
           std::memcmp(a.FCode, b.FCode, sizeof a.FCode) == 0;
  }

 private:
  template <class M>
  void Store(M method) {
    static_assert(sizeof(M) <= sizeof(FCode), "member pointer too large");
    std::memcpy(FCode, &method, sizeof method);
  }

  // Not owned: the bound object must outlive every call through the event.
  void* FObject = nullptr;
  // Null marks the empty event, so test Assigned before calling.
  R (*FThunk)(void*, const unsigned char*, A...) = nullptr;
  alignas(void*) unsigned char FCode[2 * sizeof(void*)] = {};
};

}  // namespace platform
