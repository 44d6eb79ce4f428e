#pragma once
// The one way the saved state changes: a model operation inside the commit
// step, which keeps the timeline, the selection, the state file, the scroll
// position and the rows consistent.
#include <functional>

#include "engine/engine.hpp"
#include "window/window_fwd.hpp"

namespace tav {

// Notes the instant at the first visible hour, applies `operation` to the
// model, rebuilds the timeline when the home zone changed (re-applying the
// selection), saves, brings the noted instant back to the first column when
// the zone changed, and renders.
void commit_state(const MainWindowPtr& window, const std::function<void(Engine&)>& operation);

// Saves the state file, first moving aside one too large to load (printed
// once: after it the file is within the limit); a failure is printed,
// reported and shown, and changes nothing else.
void save_state_or_report(const MainWindowPtr& window);

}  // namespace tav
