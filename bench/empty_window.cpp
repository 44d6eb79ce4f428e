// The yardstick for start-up figures: a libadwaita application whose one
// window holds a header bar and nothing else, sized like the main window's
// starting size.
#include <adwaita.h>

namespace {

void on_activate(GtkApplication* application, gpointer) {
  GtkWidget* window = adw_application_window_new(application);
  gtk_window_set_default_size(GTK_WINDOW(window), 820, 420);
  gtk_window_set_title(GTK_WINDOW(window), "Empty");
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(box), adw_header_bar_new());
  adw_application_window_set_content(ADW_APPLICATION_WINDOW(window), box);
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
  AdwApplication* application =
      adw_application_new("com.tavimoren.bench.EmptyWindow", GApplicationFlags{});
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), nullptr);
  const int status = g_application_run(G_APPLICATION(application), argc, argv);
  g_object_unref(application);
  return status;
}
