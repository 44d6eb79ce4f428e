#include "tests/atspi_tree.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "tests/window_fixture.hpp"

namespace tav::testing_window {
namespace {

constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
// Long: the toolkit answers only when our main loop turns, on a busy machine.
constexpr int kCallTimeoutMs = 60'000;

struct Reference {
  std::string bus;
  std::string path;
};

// Calls in flight; the main loop turns until every answer is in.
class Calls {
 public:
  explicit Calls(GDBusConnection* bus) : bus_(bus) {}

  void call(const Reference& at, const char* interface, const char* method, GVariant* args,
            std::function<void(GVariant*)> done) {
    ++pending_;
    auto* job = new Job{this, std::move(done)};
    g_dbus_connection_call(bus_, at.bus.c_str(), at.path.c_str(), interface, method, args, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, finish, job);
  }

  void wait() {
    while (pending_ > 0) g_main_context_iteration(nullptr, TRUE);
  }

  bool idle() const { return pending_ == 0; }

 private:
  struct Job {
    Calls* calls;
    std::function<void(GVariant*)> done;
  };

  static void finish(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Job> job(static_cast<Job*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply == nullptr) {
      ADD_FAILURE() << "accessibility bus: " << error->message;
      g_error_free(error);
    } else {
      job->done(reply);
      g_variant_unref(reply);
    }
    --job->calls->pending_;
  }

  GDBusConnection* bus_;
  int pending_ = 0;
};

std::vector<Reference> children_of(GVariant* reply) {
  std::vector<Reference> children;
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(a(so))", &iter);
  const char* bus = nullptr;
  const char* path = nullptr;
  while (g_variant_iter_next(iter, "(&s&o)", &bus, &path)) children.push_back({bus, path});
  g_variant_iter_free(iter);
  return children;
}

struct Pending {
  Reference at;
  AccessibleNode node;
  std::vector<Reference> children;
};

}  // namespace

bool is_control_role(const std::string& role) {
  // As the toolkit names the roles over the bus.
  static const std::set<std::string> controls = {
      "button",    "toggle button", "checkbox",        "radio",
      "switch",    "menu item",     "menu item radio", "menu item checkbox",
      "combo box", "text box",      "search box",      "spin button",
      "slider",    "link"};
  return controls.count(role) > 0;
}

std::unique_ptr<AtspiTree> AtspiTree::connect() {
  GError* error = nullptr;
  auto session = adopt_object(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  GVariant* reply = session ? g_dbus_connection_call_sync(
                                  session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                  "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error)
                            : nullptr;
  if (reply == nullptr) {
    ADD_FAILURE() << "no accessibility bus: " << error->message;
    g_error_free(error);
    return nullptr;
  }
  const char* address = nullptr;
  g_variant_get(reply, "(&s)", &address);
  auto bus = adopt_object(g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  g_variant_unref(reply);
  if (!bus) {
    ADD_FAILURE() << "accessibility bus: " << error->message;
    g_error_free(error);
    return nullptr;
  }
  return std::unique_ptr<AtspiTree>(new AtspiTree(std::move(bus)));
}

std::vector<AccessibleNode> AtspiTree::walk() {
  Calls calls(bus_.get());
  // The applications the registry knows; in the test's own session that is
  // this process alone. The toolkit registers its root shortly after start,
  // from this very main loop: the registry is asked again after each empty
  // answer while the loop turns.
  std::vector<Reference> applications;
  run_until(
      [&] {
        if (applications.empty() && calls.idle()) {
          calls.call({kRegistry, kRootPath}, kAccessible, "GetChildren", nullptr,
                     [&](GVariant* reply) { applications = children_of(reply); });
        }
        return !applications.empty();
      },
      60'000);
  calls.wait();  // an answer still on its way writes into this frame
  EXPECT_FALSE(applications.empty()) << "the application never joined the accessibility bus";

  // Level by level, every question of a level asked at once: the toolkit
  // answers them in one turn of the main loop each.
  std::vector<AccessibleNode> nodes;
  std::vector<Pending> level;
  for (const Reference& application : applications) level.push_back({application, {}, {}});
  for (int depth = 0; !level.empty() && depth < 200; ++depth) {
    for (Pending& item : level) {
      calls.call(item.at, kAccessible, "GetRoleName", nullptr, [&item](GVariant* reply) {
        const char* role = nullptr;
        g_variant_get(reply, "(&s)", &role);
        item.node.role = role;
      });
      calls.call(item.at, "org.freedesktop.DBus.Properties", "Get",
                 g_variant_new("(ss)", kAccessible, "Name"), [&item](GVariant* reply) {
                   GVariant* value = nullptr;
                   g_variant_get(reply, "(v)", &value);
                   item.node.name = g_variant_get_string(value, nullptr);
                   g_variant_unref(value);
                 });
      calls.call(item.at, kAccessible, "GetChildren", nullptr,
                 [&item](GVariant* reply) { item.children = children_of(reply); });
    }
    calls.wait();
    std::vector<Pending> next;
    for (Pending& item : level) {
      nodes.push_back(item.node);
      const std::string trail =
          item.node.trail.empty() && depth == 0
              ? std::string()
              : item.node.trail + " > " + item.node.role + " '" + item.node.name + "'";
      for (const Reference& child : item.children) {
        Pending pending{child, {}, {}};
        pending.node.trail = depth == 0 ? std::string("application") : trail;
        next.push_back(std::move(pending));
      }
    }
    level = std::move(next);
  }
  return nodes;
}

}  // namespace tav::testing_window
