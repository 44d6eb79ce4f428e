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
#include <optional>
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
  // Its description, which a screen reader says after the name, and says
  // again when it changes while the node has the focus.
  std::string description;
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
  // toolkit answers, since it answers from this very thread. A node that
  // does not answer, a child counted that is not there and a label that
  // cannot be read each fail the test, with where they were met: a screen
  // reader would meet them too.
  std::vector<AccessibleNode> walk();

  // The node the toolkit last said took the focus, then each of its
  // ancestors up to the window, innermost first, as they are named when
  // asked now: what a screen reader announces as the focus moves into
  // something new (a menu, a panel, then the entry). Empty before the first
  // focus event since connect().
  std::vector<AccessibleNode> focus_path();

  // Whether a focus event came since connect() or the last forget_focus().
  bool focus_seen() const { return focused_.has_value(); }
  void forget_focus() { focused_.reset(); }

  ~AtspiTree();
  AtspiTree(const AtspiTree&) = delete;
  AtspiTree& operator=(const AtspiTree&) = delete;

 private:
  explicit AtspiTree(GObjectPtr<GDBusConnection> bus);
  static void on_state_changed(GDBusConnection*, const char* sender, const char* path,
                               const char*, const char*, GVariant* parameters, gpointer self);

  struct Focused {
    std::string bus;
    std::string path;
  };
  GObjectPtr<GDBusConnection> bus_;
  guint focus_subscription_ = 0;
  std::optional<Focused> focused_;
};

// A control: something a person presses, toggles, picks or types into.
bool is_control_role(const std::string& role);

// Whether a word of `text` is a toolkit type's name ("GtkListBox",
// "GtkStackPage."). The toolkit names an accessible it finds no name for
// after its type, and a screen reader says such a name before another when
// it labels that other.
bool says_a_type_name(const std::string& text);

}  // namespace tav::testing_window
