// The base of every toolkit object: a root class with construction and
// destruction steps, and components that own other components.
//
// Forms are made with ui::Create<T>(...) (or TApplication::CreateForm) and
// ended with Free(). Both run a step while the whole object is alive:
// AfterConstruction once the most derived constructor has finished,
// BeforeDestruction before any destructor runs. A form's create and destroy
// events run in these steps, so handlers bound to the form's own member
// functions are safe to call. Controls made with new and an owner are freed
// by their owner.
#pragma once

#include <utility>
#include <vector>

#include "platform/events.h"

namespace ui {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}

  // Runs BeforeDestruction, then destroys the object.
  void Free();
};

using TNotifyEvent = platform::TEvent<void(TObject* Sender)>;

// A component owns the components made with it as their owner and frees them
// when it is destroyed, the last made first.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int AIndex) const { return FComponents.at(AIndex); }

  // Frees every owned component, the last made first.
  void DestroyComponents();

 private:
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
};

// Makes an object and runs its AfterConstruction step; if that step throws,
// the object is freed and the exception passes on.
template <class T, class... Args>
T* Create(Args&&... AArgs) {
  T* object = new T(std::forward<Args>(AArgs)...);
  try {
    object->AfterConstruction();
  } catch (...) {
    object->Free();
    throw;
  }
  return object;
}

// Reports the exception being handled (call it inside a catch block) that
// reached the toolkit from a handler called by the window system (a click, a
// row request), where it cannot pass on: Qt does not let exceptions cross its
// event handlers.
void HandleException() noexcept;

}  // namespace ui
