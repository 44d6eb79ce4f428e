#pragma once
// The record every hour strip of a window shares: the window-wide first
// visible hour, how many tiles fit, the model's hour count, the live strips
// and the listener the strips ask to refresh them.
#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "lib/gobject_ptr.hpp"

namespace tav {

// What the strips ask of the window that shows them. Held weakly: a strip
// outliving its window asks nothing.
class StripHooks {
 public:
  // The visible range or the tile count changed: refill every strip.
  virtual void strips_laid_out() = 0;
  // The first visible hour was set; `requested` is the hour asked for,
  // before clamping.
  virtual void strips_moved(std::uint32_t requested) = 0;

 protected:
  ~StripHooks() = default;
};

struct StripShared {
  std::vector<std::unique_ptr<WeakObject>> registry;
  std::uint32_t first = 0;   // before clamping; see strip_eff_first
  std::uint32_t count = 24;  // whole tiles that fit, written by every strip allocation
  std::uint32_t hours = 24;  // the model's hour count, written by the window
  std::weak_ptr<StripHooks> hooks;
  std::int32_t width = 0;
  bool update_pending = false;
};

using StripSharedPtr = std::shared_ptr<StripShared>;

std::uint32_t strip_max_first(const StripShared& shared);
// The first visible hour every window operation means.
std::uint32_t strip_eff_first(const StripShared& shared);

// Schedules the one idle strip update unless one is pending; it calls
// strips_laid_out.
void schedule_strip_update(const StripSharedPtr& shared);

// hours becomes max(hours, 1); when that changes the stored first is clamped
// and the idle update scheduled.
void set_strip_hours(const StripSharedPtr& shared, std::size_t hours);

std::uint32_t set_strip_position(const StripSharedPtr& shared, std::uint64_t hour);
void set_strip_hooks(StripShared& shared, std::weak_ptr<StripHooks> hooks);
void prune_strip_registry(StripShared& shared);

}  // namespace tav
