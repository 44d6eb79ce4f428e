#include "strip/strip_shared.hpp"

#include <algorithm>
#include <utility>

namespace tav {

std::uint32_t strip_max_first(const StripShared& shared) {
  const std::uint32_t hours = std::max<std::uint32_t>(shared.hours, 1);
  return hours - std::max<std::uint32_t>(std::min(shared.count, hours), 1);
}

std::uint32_t strip_eff_first(const StripShared& shared) {
  return std::min(shared.first, strip_max_first(shared));
}

namespace {

gboolean run_strip_update(gpointer data) {
  if (auto shared = static_cast<std::weak_ptr<StripShared>*>(data)->lock()) {
    shared->update_pending = false;
    if (auto hook = shared->layout_hook) (*hook)();
  }
  return G_SOURCE_REMOVE;
}

void free_strip_update(gpointer data) { delete static_cast<std::weak_ptr<StripShared>*>(data); }

}  // namespace

void schedule_strip_update(const StripSharedPtr& shared) {
  if (shared->update_pending) return;
  shared->update_pending = true;
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_strip_update,
                  new std::weak_ptr<StripShared>(shared), free_strip_update);
}

void set_strip_hours(const StripSharedPtr& shared, std::size_t hours) {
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

std::uint32_t set_strip_position(const StripSharedPtr& shared, std::uint64_t hour) {
  const std::uint32_t first =
      shared->hours == 0 ? 0
                         : static_cast<std::uint32_t>(std::min<std::uint64_t>(hour, shared->hours - 1));
  if (first == shared->first) return first;
  shared->first = first;
  if (auto hook = shared->position_hook) {
    (*hook)(static_cast<std::uint32_t>(std::min<std::uint64_t>(hour, UINT32_MAX)));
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

void set_strip_layout_hook(StripShared& shared, std::function<void()> hook) {
  shared.layout_hook = std::make_shared<std::function<void()>>(std::move(hook));
}

void set_strip_position_hook(StripShared& shared, std::function<void(std::uint32_t)> hook) {
  shared.position_hook = std::make_shared<std::function<void(std::uint32_t)>>(std::move(hook));
}

}  // namespace tav
