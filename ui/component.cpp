/*
 * Implements ownership among components and the reporting of stray exceptions. A component enters
 * its owner's list when constructed and leaves it when destroyed, so either side may be freed
 * first.
 */
#include "ui/component.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace ui {

void TObject::Free() {
  BeforeDestruction();
  delete this;
}

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner) FOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    // Free removes it from this list through its destructor.
    last->Free();
  }
}

void TComponent::InsertComponent(TComponent* AComponent) { FComponents.push_back(AComponent); }

void TComponent::RemoveComponent(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) FComponents.erase(it);
}

void HandleException() noexcept {
  try {
    // Rethrows the current exception to learn its type; with none being handled, this would call
    // std::terminate.
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "unknown exception\n");
  }
}

}  // namespace ui
