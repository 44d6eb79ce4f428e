#pragma once
// Reads this process's accessible tree the way an assistive technology
// does: over the accessibility bus, through the toolkit's AT-SPI objects.
// The names read here are the ones a screen reader announces, computed by
// the toolkit itself, not a copy of its rules.
//
// Needs the toolkit's AT-SPI backend (GTK_A11Y not "none") and a session
// bus that can start the accessibility bus (at-spi2-core); run-with-display
// sets both up when TAV_ACCESSIBILITY is set.
#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/gobject_ptr.hpp"

namespace tav::testing_window {

struct AccessibleNode {
  std::string role;  // AT-SPI role name, e.g. "button", "menu item"
  std::string name;  // the accessible name the toolkit gives it
  // The name as a screen reader composes it: the names of what the node is
  // labelled by (itself and its ancestors left out), then its own name
  // unless those already say every word of it. A listener hears this.
  std::string heard;
  // Role and name of every ancestor below the application, outermost first,
  // so a failure says where the node sits.
  std::string trail;
};

class AtspiTree {
 public:
  // Connects to the accessibility bus of this session; fails the test and
  // returns none when there is none.
  static std::unique_ptr<AtspiTree> connect();

  // Every accessible object of this process's application, all its windows
  // and open popovers included, level by level, child by child as a screen
  // reader asks for them: the toolkit's stack pages, which stand between a
  // stack and its children, are among them. The main loop turns while the
  // toolkit answers, since it answers from this very thread.
  std::vector<AccessibleNode> walk();

 private:
  explicit AtspiTree(GObjectPtr<GDBusConnection> bus) : bus_(std::move(bus)) {}
  GObjectPtr<GDBusConnection> bus_;
};

// A control: something a person presses, toggles, picks or types into.
bool is_control_role(const std::string& role);

}  // namespace tav::testing_window
