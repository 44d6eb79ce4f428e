#include "lib/main_loop.hpp"

#include <utility>

namespace tav {

struct SlotSource {
  SourceSlot* slot;  // null for a source without a slot
  std::function<void()> body;

  static gboolean run(gpointer data) {
    auto* source = static_cast<SlotSource*>(data);
    // Forgotten before the body runs, so the body may arm the slot again
    // without removing the source that is running.
    if (source->slot != nullptr) source->slot->id_ = 0;
    source->body();
    return G_SOURCE_REMOVE;
  }

  static void free(gpointer data) { delete static_cast<SlotSource*>(data); }
};

void SourceSlot::start_timeout(Clock& clock, guint ms, std::function<void()> body) {
  cancel();
  id_ = clock.add_timeout(ms, SlotSource::run, new SlotSource{this, std::move(body)},
                          SlotSource::free);
}

void SourceSlot::start_idle(std::function<void()> body) {
  cancel();
  id_ = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, SlotSource::run,
                        new SlotSource{this, std::move(body)}, SlotSource::free);
}

void SourceSlot::cancel() {
  if (id_ != 0) g_source_remove(std::exchange(id_, 0));
}

void run_after(Clock& clock, guint ms, std::function<void()> body) {
  clock.add_timeout(ms, SlotSource::run, new SlotSource{nullptr, std::move(body)},
                    SlotSource::free);
}

void run_when_idle(std::function<void()> body) {
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, SlotSource::run,
                  new SlotSource{nullptr, std::move(body)}, SlotSource::free);
}

}  // namespace tav
