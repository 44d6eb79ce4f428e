/* A probe preloaded into the application by the long-use benchmark
 * (bench/long_use_bench.py); the application itself carries no hook.
 *
 * Live objects: the GLib of the supported distributions is built without
 * instance counting (GOBJECT_DEBUG=instance-count answers 0), so the probe
 * counts for itself. It stands in front of the GObject constructors that
 * other libraries call and tags every new object with a piece of data whose
 * destroy function runs when the object is finalized; the counts per type are
 * therefore objects made and not yet freed, whatever still holds them.
 * Objects that GObject makes internally for itself (not through these entry
 * points) are not seen; the widgets, controllers and list models are.
 *
 * Controls: on SIGUSR1 the probe writes, from the main loop, to the file
 * named by TAV_PROBE_FILE: a serial number, the counts per type, the widgets
 * alive outside every window, the heap in use and kept free by the
 * allocator, and every mapped widget of every window and popover with its
 * rectangle (from the top-left corner of its toplevel), type, css classes
 * and text, for the driver to aim the pointer at.
 * Compiled only with -Dbench=true; loaded only by the benchmark. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <glib-unix.h>
#include <malloc.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static GMutex counts_lock;
static GHashTable* counts;  /* GType -> live count */
static GHashTable* widgets; /* live widget -> GType */
static GQuark probe_quark;
static int serial;

typedef struct {
  gpointer object;
  GType type;
} Noted;

static void object_freed(gpointer data) {
  Noted* noted = data;
  gpointer type = GSIZE_TO_POINTER(noted->type);
  g_mutex_lock(&counts_lock);
  gpointer now = g_hash_table_lookup(counts, type);
  g_hash_table_insert(counts, type, GINT_TO_POINTER(GPOINTER_TO_INT(now) - 1));
  g_hash_table_remove(widgets, noted->object);
  g_mutex_unlock(&counts_lock);
  g_free(noted);
}

static gpointer note_object(gpointer object) {
  if (object == NULL || !G_IS_OBJECT(object) || probe_quark == 0) return object;
  if (g_object_get_qdata(object, probe_quark) != NULL) return object;
  Noted* noted = g_new(Noted, 1);
  noted->object = object;
  noted->type = G_OBJECT_TYPE(object);
  gpointer type = GSIZE_TO_POINTER(noted->type);
  g_mutex_lock(&counts_lock);
  gpointer now = g_hash_table_lookup(counts, type);
  g_hash_table_insert(counts, type, GINT_TO_POINTER(GPOINTER_TO_INT(now) + 1));
  if (GTK_IS_WIDGET(object)) g_hash_table_insert(widgets, object, type);
  g_mutex_unlock(&counts_lock);
  g_object_set_qdata_full(object, probe_quark, noted, object_freed);
  return object;
}

typedef GObject* (*new_valist_fn)(GType, const gchar*, va_list);
typedef GObject* (*new_props_fn)(GType, guint, const char**, const GValue*);

GObject* g_object_new_valist(GType type, const gchar* first, va_list args) {
  static new_valist_fn real;
  if (real == NULL) real = (new_valist_fn)dlsym(RTLD_NEXT, "g_object_new_valist");
  return note_object(real(type, first, args));
}

gpointer g_object_new(GType type, const gchar* first, ...) {
  va_list args;
  va_start(args, first);
  gpointer object = g_object_new_valist(type, first, args);
  va_end(args);
  return object;
}

GObject* g_object_new_with_properties(GType type, guint n, const char* names[],
                                      const GValue values[]) {
  static new_props_fn real;
  if (real == NULL) real = (new_props_fn)dlsym(RTLD_NEXT, "g_object_new_with_properties");
  return note_object(real(type, n, names, values));
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
typedef gpointer (*newv_fn)(GType, guint, GParameter*);

gpointer g_object_newv(GType type, guint n, GParameter* parameters) {
  static newv_fn real;
  if (real == NULL) real = (newv_fn)dlsym(RTLD_NEXT, "g_object_newv");
  return note_object(real(type, n, parameters));
}
G_GNUC_END_IGNORE_DEPRECATIONS

/* --- the dump --- */

static const char* widget_text(GtkWidget* widget) {
  if (GTK_IS_MENU_BUTTON(widget) && gtk_menu_button_get_icon_name(GTK_MENU_BUTTON(widget)))
    return gtk_menu_button_get_icon_name(GTK_MENU_BUTTON(widget));
  if (GTK_IS_BUTTON(widget) && gtk_button_get_icon_name(GTK_BUTTON(widget)))
    return gtk_button_get_icon_name(GTK_BUTTON(widget));
  if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
  if (GTK_IS_EDITABLE(widget)) return gtk_editable_get_text(GTK_EDITABLE(widget));
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(widget), "text") != NULL &&
      strcmp(G_OBJECT_TYPE_NAME(widget), "GtkModelButton") == 0) {
    /* Owned by the button; the string lives while the property is unchanged. */
    static char* text;
    g_free(text);
    g_object_get(widget, "text", &text, NULL);
    return text != NULL ? text : "";
  }
  const char* tooltip = gtk_widget_get_tooltip_text(widget);
  return tooltip != NULL ? tooltip : "";
}

static void one_line(const char* text, GString* out) {
  for (const char* c = text; *c != '\0'; ++c)
    g_string_append_c(out, *c == '\n' || *c == '\t' ? ' ' : *c);
}

/* Root-window origin of a native: its surface's place (popups relative to
 * their parent) plus the shadow margin around its widget. */
static gboolean native_origin(GtkNative* native, double* x, double* y) {
  GdkSurface* surface = gtk_native_get_surface(native);
  if (surface == NULL) return FALSE;
  double sx = 0, sy = 0;
  gtk_native_get_surface_transform(native, &sx, &sy);
  *x = sx;
  *y = sy;
  while (GDK_IS_POPUP(surface)) {
    *x += gdk_popup_get_position_x(GDK_POPUP(surface));
    *y += gdk_popup_get_position_y(GDK_POPUP(surface));
    surface = gdk_popup_get_parent(GDK_POPUP(surface));
    if (surface == NULL) return FALSE;
  }
  return TRUE; /* the toplevel sits at the root's origin: no window manager */
}

static int walk(GtkWidget* widget, GString* out, GHashTable* in_tree) {
  int seen = 1;
  g_hash_table_add(in_tree, widget);
  if (gtk_widget_get_mapped(widget)) {
    GtkNative* native = gtk_widget_get_native(widget);
    graphene_rect_t bounds;
    double ox = 0, oy = 0;
    if (native != NULL && native_origin(native, &ox, &oy) &&
        gtk_widget_compute_bounds(widget, GTK_WIDGET(native), &bounds) && bounds.size.width > 0 &&
        bounds.size.height > 0) {
      g_string_append_printf(out, "widget\t%d\t%d\t%d\t%d\t%s\t", (int)(ox + bounds.origin.x),
                             (int)(oy + bounds.origin.y), (int)bounds.size.width,
                             (int)bounds.size.height, G_OBJECT_TYPE_NAME(widget));
      char** classes = gtk_widget_get_css_classes(widget);
      for (char** c = classes; *c != NULL; ++c)
        g_string_append_printf(out, "%s%s", c == classes ? "" : " ", *c);
      g_strfreev(classes);
      g_string_append_c(out, '\t');
      one_line(widget_text(widget), out);
      g_string_append_c(out, '\n');
    }
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != NULL;
       child = gtk_widget_get_next_sibling(child)) {
    seen += walk(child, out, in_tree);
  }
  return seen;
}

static gint by_count(gconstpointer a, gconstpointer b, gpointer table) {
  int ca = GPOINTER_TO_INT(g_hash_table_lookup(table, a));
  int cb = GPOINTER_TO_INT(g_hash_table_lookup(table, b));
  return cb - ca;
}

static gboolean dump(gpointer unused) {
  (void)unused;
  const char* path = g_getenv("TAV_PROBE_FILE");
  if (path == NULL) return G_SOURCE_CONTINUE;
  GString* out = g_string_new(NULL);
  g_string_append_printf(out, "serial\t%d\npid\t%d\n", ++serial, (int)getpid());

  GString* places = g_string_new(NULL);
  GHashTable* in_tree = g_hash_table_new(NULL, NULL);
  int in_trees = 0;
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    GtkWidget* toplevel = g_list_model_get_item(toplevels, i);
    in_trees += walk(toplevel, places, in_tree);
    g_object_unref(toplevel);
  }
  g_string_append_printf(out, "in-trees\t%d\n", in_trees);

  /* Widgets alive but in no window's tree, by type: what a rebuild left
   * behind (or what is legitimately kept aside, such as a form not shown). */
  g_mutex_lock(&counts_lock);
  GHashTable* copy = g_hash_table_new(NULL, NULL);
  GHashTable* detached = g_hash_table_new(NULL, NULL);
  GHashTableIter iter;
  gpointer key, value;
  g_hash_table_iter_init(&iter, counts);
  while (g_hash_table_iter_next(&iter, &key, &value)) g_hash_table_insert(copy, key, value);
  g_hash_table_iter_init(&iter, widgets);
  while (g_hash_table_iter_next(&iter, &key, &value)) {
    if (g_hash_table_contains(in_tree, key)) continue;
    int now = GPOINTER_TO_INT(g_hash_table_lookup(detached, value));
    g_hash_table_insert(detached, value, GINT_TO_POINTER(now + 1));
  }
  g_mutex_unlock(&counts_lock);
  g_hash_table_unref(in_tree);
  g_hash_table_iter_init(&iter, detached);
  while (g_hash_table_iter_next(&iter, &key, &value)) {
    g_string_append_printf(out, "detached\t%s\t%d\n", g_type_name(GPOINTER_TO_SIZE(key)),
                           GPOINTER_TO_INT(value));
  }
  g_hash_table_unref(detached);
  int objects = 0, widget_count = 0;
  GList* types = g_hash_table_get_keys(copy);
  types = g_list_sort_with_data(types, by_count, copy);
  for (GList* t = types; t != NULL; t = t->next) {
    GType type = GPOINTER_TO_SIZE(t->data);
    int live = GPOINTER_TO_INT(g_hash_table_lookup(copy, t->data));
    objects += live;
    if (g_type_is_a(type, GTK_TYPE_WIDGET)) widget_count += live;
    if (live != 0) g_string_append_printf(out, "type\t%s\t%d\n", g_type_name(type), live);
  }
  g_list_free(types);
  g_hash_table_unref(copy);
  g_string_append_printf(out, "objects\t%d\nwidgets\t%d\n", objects, widget_count);
  /* The allocator's view: memory handed out and not yet freed, and freed
   * memory it keeps (resident memory that no object holds). */
  struct mallinfo2 heap = mallinfo2();
  g_string_append_printf(out, "heap-used\t%zu\nheap-free\t%zu\n", heap.uordblks + heap.hblkhd,
                         heap.fordblks);
  g_string_append(out, places->str);
  g_string_free(places, TRUE);

  char* partial = g_strconcat(path, ".part", NULL);
  if (g_file_set_contents(partial, out->str, (gssize)out->len, NULL)) rename(partial, path);
  g_free(partial);
  g_string_free(out, TRUE);
  return G_SOURCE_CONTINUE;
}

/* Only in the application: a wrapper around it (a memory profiler's
 * script) inherits the preload too. */
static gboolean in_application(void) {
  const char* wanted = g_getenv("TAV_PROBE_PROGRAM");
  char* exe = g_file_read_link("/proc/self/exe", NULL);
  char* name = exe != NULL ? g_path_get_basename(exe) : NULL;
  gboolean match = name != NULL && strcmp(name, wanted != NULL ? wanted : "tavimoren") == 0;
  g_free(name);
  g_free(exe);
  return match;
}

__attribute__((constructor)) static void probe_start(void) {
  if (!in_application()) return;
  counts = g_hash_table_new(NULL, NULL);
  widgets = g_hash_table_new(NULL, NULL);
  probe_quark = g_quark_from_static_string("tav-probe-live");
  g_unix_signal_add(SIGUSR1, dump, NULL);
  /* Serial 0 and the process to signal: the signal is handled from now on. */
  const char* path = g_getenv("TAV_PROBE_FILE");
  char* ready = g_strdup_printf("serial\t0\npid\t%d\n", (int)getpid());
  if (path != NULL) g_file_set_contents(path, ready, -1, NULL);
  g_free(ready);
}
