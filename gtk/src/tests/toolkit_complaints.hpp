/*
 * Routes the toolkit's critical and warning log messages for each listed domain to one handler set
 * up at construction and removed at destruction, keeping each as "domain: text" in arrival order.
 */
#pragma once
// The toolkit's criticals and warnings while an instance lives, kept for the
// test to look at instead of printed.
#include <glib.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace tav::testing_window {

class ToolkitComplaints {
 public:
  explicit ToolkitComplaints(std::initializer_list<const char*> domains = {"Gtk", "Gdk",
                                                                           "GLib-GObject",
                                                                           "Adwaita"})
      : domains_(domains) {
    for (const char* domain : domains_) {
      handlers_.push_back(g_log_set_handler(
          domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
          &ToolkitComplaints::note, this));
    }
  }
  ~ToolkitComplaints() {
    // Index i pairs each handler with the domain it was set on, since the constructor pushed them
    // in the same order.
    for (std::size_t i = 0; i < handlers_.size(); ++i) g_log_remove_handler(domains_[i], handlers_[i]);
  }
  // Copying is deleted because every handler carries this object's address, so the instance must
  // stay in place while they are set.
  ToolkitComplaints(const ToolkitComplaints&) = delete;
  ToolkitComplaints& operator=(const ToolkitComplaints&) = delete;

  const std::vector<std::string>& messages() const { return messages_; }

 private:
  // Every matching level is kept alike; the flags are ignored.
  static void note(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self) {
    static_cast<ToolkitComplaints*>(self)->messages_.push_back(std::string(domain) + ": " +
                                                               message);
  }

  std::vector<const char*> domains_;
  std::vector<guint> handlers_;
  std::vector<std::string> messages_;
};

}  // namespace tav::testing_window
