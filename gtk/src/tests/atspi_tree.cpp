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

// AT-SPI's reference for no object, given for a child that is not there.
constexpr const char* kNullPath = "/org/a11y/atspi/null";

// Calls in flight; the main loop turns until every answer is in. A question
// left unanswered fails the test with `where` it was asked: a screen reader
// asking it would get no answer either.
class Calls {
 public:
  explicit Calls(GDBusConnection* bus) : bus_(bus) {}

  void call(const Reference& at, const char* interface, const char* method, GVariant* args,
            std::string where, std::function<void(GVariant*)> done) {
    ++pending_;
    auto* job = new Job{this, std::move(done), std::move(where) + ": " + method};
    g_dbus_connection_call(bus_, at.bus.c_str(), at.path.c_str(), interface, method, args, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, finish, job);
  }

  void get_property(const Reference& at, const char* property, std::string where,
                    std::function<void(GVariant*)> done) {
    call(at, kProperties, "Get", g_variant_new("(ss)", kAccessible, property),
         std::move(where) + ": " + property, [done = std::move(done)](GVariant* reply) {
           GVariant* value = nullptr;
           g_variant_get(reply, "(v)", &value);
           done(value);
           g_variant_unref(value);
         });
  }

  void wait() {
    while (pending_ > 0) g_main_context_iteration(nullptr, TRUE);
  }

  bool idle() const { return pending_ == 0; }

 private:
  struct Job {
    Calls* calls;
    std::function<void(GVariant*)> done;
    std::string question;
  };

  static void finish(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Job> job(static_cast<Job*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply == nullptr) {
      ADD_FAILURE() << "no answer on the accessibility bus to " << job->question << ": "
                    << error->message;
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
  // Where the node was met, for a failure before its role and name are
  // known: its parent's trail and its place among the parent's children.
  std::string where;
  AccessibleNode node;
  int child_count = 0;
  std::vector<Reference> labels;
  std::vector<std::string> label_names;
  std::vector<std::optional<Reference>> children;
};

// The words of `text` split at white space.
std::vector<std::string> words_split(const std::string& text) {
  std::vector<std::string> words;
  gchar** parts = g_strsplit_set(text.c_str(), " \t\n", -1);
  for (gchar** part = parts; *part != nullptr; ++part) {
    if (**part != '\0') words.emplace_back(*part);
  }
  g_strfreev(parts);
  return words;
}

}  // namespace

bool says_a_type_name(const std::string& text) {
  for (const std::string& word : words_split(text)) {
    const bool toolkit_prefix = (word.starts_with("Gtk") || word.starts_with("Adw")) &&
                                word.size() > 3 && g_ascii_isupper(word[3]);
    if (toolkit_prefix || g_type_from_name(word.c_str()) != 0) return true;
  }
  return false;
}

bool is_control_role(const std::string& role) {
  // As the toolkit names the roles over the bus.
  static const std::set<std::string> controls = {
      "button",    "toggle button", "checkbox",        "radio",
      "switch",    "menu item",     "menu item radio", "menu item checkbox",
      "combo box", "text box",      "search box",      "spin button",
      "slider",    "link"};
  return controls.count(role) > 0;
}

AtspiTree::AtspiTree(GObjectPtr<GDBusConnection> bus) : bus_(std::move(bus)) {
  // The toolkit says each change of a node's "focused" state; a screen
  // reader follows the focus by these.
  focus_subscription_ = g_dbus_connection_signal_subscribe(
      bus_.get(), nullptr, "org.a11y.atspi.Event.Object", "StateChanged", nullptr, "focused",
      G_DBUS_SIGNAL_FLAGS_NONE, on_state_changed, this, nullptr);
}

AtspiTree::~AtspiTree() { g_dbus_connection_signal_unsubscribe(bus_.get(), focus_subscription_); }

void AtspiTree::on_state_changed(GDBusConnection*, const char* sender, const char* path,
                                 const char*, const char*, GVariant* parameters, gpointer self) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(siiva{sv})"))) return;
  gint32 gained = 0;
  g_variant_get_child(parameters, 1, "i", &gained);
  if (gained != 0) static_cast<AtspiTree*>(self)->focused_ = Focused{sender, path};
}

std::vector<AccessibleNode> AtspiTree::focus_path() {
  std::vector<AccessibleNode> path;
  if (!focused_) return path;
  Calls calls(bus_.get());
  std::optional<Reference> at = Reference{focused_->bus, focused_->path};
  for (int depth = 0; at && at->path != kNullPath && depth < 200; ++depth) {
    const std::string where = "ancestor #" + std::to_string(depth) + " of the focus";
    AccessibleNode node;
    std::optional<Reference> parent;
    std::vector<Reference> labels;
    calls.call(*at, kAccessible, "GetRoleName", nullptr, where, [&node](GVariant* reply) {
      const char* role = nullptr;
      g_variant_get(reply, "(&s)", &role);
      node.role = role;
    });
    calls.get_property(*at, "Name", where, [&node](GVariant* value) {
      node.name = g_variant_get_string(value, nullptr);
    });
    calls.get_property(*at, "Description", where, [&node](GVariant* value) {
      node.description = g_variant_get_string(value, nullptr);
    });
    calls.get_property(*at, "Parent", where, [&parent](GVariant* value) {
      const char* bus = nullptr;
      const char* object = nullptr;
      g_variant_get(value, "(&s&o)", &bus, &object);
      parent = Reference{bus, object};
    });
    calls.call(*at, kAccessible, "GetRelationSet", nullptr, where,
               [&labels](GVariant* reply) { labels = labels_of(reply); });
    calls.wait();
    if (node.role == "application") break;
    std::vector<std::string> label_names(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (labels[i] == *at) continue;
      calls.get_property(labels[i], "Name", "label #" + std::to_string(i) + " of " + where,
                         [&label_names, i](GVariant* value) {
                           label_names[i] = g_variant_get_string(value, nullptr);
                         });
    }
    calls.wait();
    node.heard = heard_name(label_names, node.name);
    path.push_back(std::move(node));
    at = parent;
  }
  for (std::size_t i = path.size(); i-- > 0;) {
    path[i].trail = i + 1 < path.size() ? path[i + 1].trail + " > " + path[i + 1].role + " '" +
                                              path[i + 1].name + "'"
                                        : std::string("application");
  }
  return path;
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
          calls.call({kRegistry, kRootPath}, kAccessible, "GetChildren", nullptr, "the registry",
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
  for (std::size_t i = 0; i < applications.size(); ++i) {
    Pending pending;
    pending.at = applications[i];
    pending.where = "application #" + std::to_string(i);
    level.push_back(std::move(pending));
  }
  for (int depth = 0; !level.empty() && depth < 200; ++depth) {
    for (Pending& item : level) {
      calls.call(item.at, kAccessible, "GetRoleName", nullptr, item.where,
                 [&item](GVariant* reply) {
                   const char* role = nullptr;
                   g_variant_get(reply, "(&s)", &role);
                   item.node.role = role;
                 });
      calls.get_property(item.at, "Name", item.where, [&item](GVariant* value) {
        item.node.name = g_variant_get_string(value, nullptr);
      });
      calls.get_property(item.at, "Description", item.where, [&item](GVariant* value) {
        item.node.description = g_variant_get_string(value, nullptr);
      });
      calls.get_property(item.at, "ChildCount", item.where, [&item](GVariant* value) {
        item.child_count = g_variant_get_int32(value);
      });
      calls.call(item.at, kAccessible, "GetRelationSet", nullptr, item.where,
                 [&item](GVariant* reply) {
                   item.labels = labels_of(reply);
                   // What labels the node itself or contains it is no label
                   // to a listener: it is being read already.
                   std::erase_if(item.labels, [&item](const Reference& label) {
                     return label == item.at || std::ranges::count(item.ancestors, label) > 0;
                   });
                 });
    }
    calls.wait();
    for (Pending& item : level) {
      const std::string here = depth == 0 ? std::string("application")
                                          : item.node.trail + " > " + item.node.role + " '" +
                                                item.node.name + "'";
      item.label_names.resize(item.labels.size());
      for (std::size_t i = 0; i < item.labels.size(); ++i) {
        const std::string where = "label #" + std::to_string(i) + " of " + here;
        if (item.labels[i].path == kNullPath) {
          ADD_FAILURE() << where << " is no object";
          continue;
        }
        calls.get_property(item.labels[i], "Name", where, [&item, i](GVariant* value) {
          item.label_names[i] = g_variant_get_string(value, nullptr);
        });
      }
      item.children.resize(static_cast<std::size_t>(std::max(item.child_count, 0)));
      for (std::size_t i = 0; i < item.children.size(); ++i) {
        calls.call(item.at, kAccessible, "GetChildAtIndex",
                   g_variant_new("(i)", static_cast<gint32>(i)),
                   "child #" + std::to_string(i) + " of " + here, [&item, i](GVariant* reply) {
                     const char* bus = nullptr;
                     const char* path = nullptr;
                     g_variant_get(reply, "((&s&o))", &bus, &path);
                     item.children[i] = Reference{bus, path};
                   });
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
      for (std::size_t i = 0; i < item.children.size(); ++i) {
        const std::optional<Reference>& child = item.children[i];
        Pending pending;
        pending.node.trail = depth == 0 ? std::string("application") : trail;
        pending.where = "child #" + std::to_string(i) + " of " + pending.node.trail;
        // Counted, but not there when asked for: the count and the children
        // disagree, as they would for a screen reader.
        if (!child || child->path == kNullPath) {
          ADD_FAILURE() << pending.where << " is no object";
          continue;
        }
        pending.at = *child;
        pending.ancestors = ancestors;
        next.push_back(std::move(pending));
      }
    }
    level = std::move(next);
  }
  return nodes;
}

}  // namespace tav::testing_window
