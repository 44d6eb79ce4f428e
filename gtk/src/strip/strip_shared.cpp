/*
 * Keeps the window-wide strip record consistent: it clamps the first visible hour against the hour
 * count and the visible tile count, folds refresh requests into one idle callback, and tracks live
 * strips weakly so they can be redrawn. A position change calls strips_moved at once, redraws
 * every live strip and then schedules strips_laid_out through the idle path; hour-count changes
 * only schedule.
 */
#include "strip/strip_shared.hpp"

#include <algorithm>
#include <utility>

#include "lib/main_loop.hpp"

namespace tav {

// Both operands are clamped to at least 1 and the tile count to at most hours. With 24 hours and
// 10 tiles the answer is 14; with 30 tiles, or with zero hours and zero tiles, it is 0.
std::uint32_t strip_max_first(const StripShared& shared) {
  const std::uint32_t hours = std::max<std::uint32_t>(shared.hours, 1);
  return hours - std::max<std::uint32_t>(std::min(shared.count, hours), 1);
}

// The stored first is kept unclamped, so widening the strips and narrowing them again returns to
// the same first hour.
std::uint32_t strip_eff_first(const StripShared& shared) {
  return std::min(shared.first, strip_max_first(shared));
}

void schedule_strip_update(const StripSharedPtr& shared) {
  // Requests made while one is pending are absorbed into it.
  if (shared->update_pending) return;
  shared->update_pending = true;
  // The weak pointer lets a callback outliving the record do nothing; the flag is cleared before
  // the hook so the hook can schedule again.
  run_when_idle([weak = std::weak_ptr<StripShared>(shared)] {
    if (auto strips = weak.lock()) {
      strips->update_pending = false;
      if (auto hooks = strips->hooks.lock()) hooks->strips_laid_out();
    }
  });
}

void set_strip_hours(const StripSharedPtr& shared, std::size_t hours) {
  // Zero becomes 1 and values above 32 bits saturate. first is clamped only to hours - 1: with 10
  // hours a first of 15 becomes 9.
  const auto clamped = static_cast<std::uint32_t>(std::clamp<std::size_t>(hours, 1, UINT32_MAX));
  if (clamped == shared->hours) return;
  shared->hours = clamped;
  shared->first = std::min(clamped - 1, shared->first);
  schedule_strip_update(shared);
}

void prune_strip_registry(StripShared& shared) {
  auto& registry = shared.registry;
  registry.erase(std::remove_if(registry.begin(), registry.end(),
                                [](const std::unique_ptr<WeakObject>& entry) {
                                  return entry->get() == nullptr;
                                }),
                 registry.end());
}

// Clamps the request to the last hour, returns the value used, and does nothing further when it
// equals the current first.
std::uint32_t set_strip_position(const StripSharedPtr& shared, std::uint64_t hour) {
  const std::uint32_t first =
      shared->hours == 0
          ? 0
          : static_cast<std::uint32_t>(std::min<std::uint64_t>(hour, shared->hours - 1));
  if (first == shared->first) return first;
  shared->first = first;
  if (auto hooks = shared->hooks.lock()) {
    // The hook sees the hour as asked, saturated to 32 bits, not the clamped value.
    hooks->strips_moved(static_cast<std::uint32_t>(std::min<std::uint64_t>(hour, UINT32_MAX)));
  }
  prune_strip_registry(*shared);
  for (auto& entry : shared->registry) {
    if (auto strip = entry->get<GtkWidget>()) {
      gtk_widget_queue_allocate(strip.get());
      gtk_widget_queue_draw(strip.get());
    }
  }
  schedule_strip_update(shared);
  return first;
}

void set_strip_hooks(StripShared& shared, std::weak_ptr<StripHooks> hooks) {
  shared.hooks = std::move(hooks);
}

}  // namespace tav
