#include "tests/atspi_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "tests/window_fixture.hpp"

namespace tav::testing_window {
namespace {

constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
// AT-SPI's number for the "labelled by" relation.
constexpr guint32 kLabelledBy = 2;
// Long: the toolkit answers only when our main loop turns, on a busy machine.
constexpr int kCallTimeoutMs = 60'000;

struct Reference {
  std::string bus;
  std::string path;
  bool operator==(const Reference&) const = default;
};

// Whether an unanswered question fails the test. A child counted in one turn
// of the main loop, or a label named in a relation, may be gone by the next:
// a screen reader skips those too.
enum class OnError { fail, skip };

// Calls in flight; the main loop turns until every answer is in.
class Calls {
 public:
  explicit Calls(GDBusConnection* bus) : bus_(bus) {}

  void call(const Reference& at, const char* interface, const char* method, GVariant* args,
            std::function<void(GVariant*)> done, OnError on_error = OnError::fail) {
    ++pending_;
    auto* job = new Job{this, std::move(done), on_error};
    g_dbus_connection_call(bus_, at.bus.c_str(), at.path.c_str(), interface, method, args, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, finish, job);
  }

  void get_property(const Reference& at, const char* property, std::function<void(GVariant*)> done,
                    OnError on_error = OnError::fail) {
    call(
        at, kProperties, "Get", g_variant_new("(ss)", kAccessible, property),
        [done = std::move(done)](GVariant* reply) {
          GVariant* value = nullptr;
          g_variant_get(reply, "(v)", &value);
          done(value);
          g_variant_unref(value);
        },
        on_error);
  }

  void wait() {
    while (pending_ > 0) g_main_context_iteration(nullptr, TRUE);
  }

  bool idle() const { return pending_ == 0; }

 private:
  struct Job {
    Calls* calls;
    std::function<void(GVariant*)> done;
    OnError on_error;
  };

  static void finish(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Job> job(static_cast<Job*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply == nullptr) {
      if (job->on_error == OnError::fail) ADD_FAILURE() << "accessibility bus: " << error->message;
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

// The targets of the first "labelled by" relation in a GetRelationSet
// reply, the one a screen reader reads.
std::vector<Reference> labels_of(GVariant* reply) {
  std::vector<Reference> labels;
  GVariantIter* relations = nullptr;
  g_variant_get(reply, "(a(ua(so)))", &relations);
  guint32 type = 0;
  GVariantIter* targets = nullptr;
  while (labels.empty() && g_variant_iter_next(relations, "(ua(so))", &type, &targets)) {
    const char* bus = nullptr;
    const char* path = nullptr;
    while (g_variant_iter_next(targets, "(&s&o)", &bus, &path)) {
      if (type == kLabelledBy) labels.push_back({bus, path});
    }
    g_variant_iter_free(targets);
  }
  g_variant_iter_free(relations);
  return labels;
}

// The words of a text: its runs of letters and digits.
std::set<std::string> words_of(const std::string& text) {
  std::set<std::string> words;
  std::string word;
  for (const char* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    if (g_unichar_isalnum(g_utf8_get_char(p))) {
      word.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    } else if (!word.empty()) {
      words.insert(std::exchange(word, {}));
    }
  }
  if (!word.empty()) words.insert(word);
  return words;
}

// The labels' names, then the node's own name unless every word of it is
// already among theirs: a screen reader does not say a label twice.
std::string heard_name(const std::vector<std::string>& label_names, const std::string& name) {
  std::string labels;
  for (const std::string& label : label_names) {
    if (label.empty()) continue;
    labels += (labels.empty() ? "" : " ") + label;
  }
  if (labels.empty()) return name;
  const std::set<std::string> said = words_of(labels);
  const std::set<std::string> own = words_of(name);
  if (std::includes(said.begin(), said.end(), own.begin(), own.end())) return labels;
  return labels + " " + name;
}

struct Pending {
  Reference at;
  std::vector<Reference> ancestors;  // outermost first
  AccessibleNode node;
  int child_count = 0;
  std::vector<Reference> labels;
  std::vector<std::string> label_names;
  std::vector<std::optional<Reference>> children;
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
  // answers them in one turn of the main loop each. A level takes two turns:
  // what each node is and how many children it has, then the children one by
  // one and the names of the labels.
  std::vector<AccessibleNode> nodes;
  std::vector<Pending> level;
  for (const Reference& application : applications) {
    Pending pending;
    pending.at = application;
    level.push_back(std::move(pending));
  }
  for (int depth = 0; !level.empty() && depth < 200; ++depth) {
    for (Pending& item : level) {
      calls.call(item.at, kAccessible, "GetRoleName", nullptr, [&item](GVariant* reply) {
        const char* role = nullptr;
        g_variant_get(reply, "(&s)", &role);
        item.node.role = role;
      });
      calls.get_property(item.at, "Name", [&item](GVariant* value) {
        item.node.name = g_variant_get_string(value, nullptr);
      });
      calls.get_property(item.at, "ChildCount", [&item](GVariant* value) {
        item.child_count = g_variant_get_int32(value);
      });
      calls.call(item.at, kAccessible, "GetRelationSet", nullptr, [&item](GVariant* reply) {
        item.labels = labels_of(reply);
        // What labels the node itself or contains it is no label to a
        // listener: it is being read already.
        std::erase_if(item.labels, [&item](const Reference& label) {
          return label == item.at || std::ranges::count(item.ancestors, label) > 0;
        });
      });
    }
    calls.wait();
    for (Pending& item : level) {
      item.label_names.resize(item.labels.size());
      for (std::size_t i = 0; i < item.labels.size(); ++i) {
        calls.get_property(
            item.labels[i], "Name",
            [&item, i](GVariant* value) {
              item.label_names[i] = g_variant_get_string(value, nullptr);
            },
            OnError::skip);
      }
      item.children.resize(static_cast<std::size_t>(std::max(item.child_count, 0)));
      for (std::size_t i = 0; i < item.children.size(); ++i) {
        calls.call(
            item.at, kAccessible, "GetChildAtIndex", g_variant_new("(i)", static_cast<gint32>(i)),
            [&item, i](GVariant* reply) {
              const char* bus = nullptr;
              const char* path = nullptr;
              g_variant_get(reply, "((&s&o))", &bus, &path);
              item.children[i] = Reference{bus, path};
            },
            OnError::skip);
      }
    }
    calls.wait();
    std::vector<Pending> next;
    for (Pending& item : level) {
      item.node.heard = heard_name(item.label_names, item.node.name);
      nodes.push_back(item.node);
      const std::string trail =
          item.node.trail.empty() && depth == 0
              ? std::string()
              : item.node.trail + " > " + item.node.role + " '" + item.node.name + "'";
      std::vector<Reference> ancestors = item.ancestors;
      ancestors.push_back(item.at);
      for (const std::optional<Reference>& child : item.children) {
        if (!child) continue;
        Pending pending;
        pending.at = *child;
        pending.ancestors = ancestors;
        pending.node.trail = depth == 0 ? std::string("application") : trail;
        next.push_back(std::move(pending));
      }
    }
    level = std::move(next);
  }
  return nodes;
}

}  // namespace tav::testing_window
