// Program start-up: reporting first, then the application object and its one
// main window, and on the way out the report flushes in a fixed order.
#include <adwaita.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "analytics.hpp"
#include "zone/zone.hpp"
#include "state/state.hpp"
#include "window/main_window.hpp"
#include "window/window_timers.hpp"

namespace {

constexpr const char* kApplicationId = "com.tavimoren.Tavimoren";

struct LaunchOptions {
  std::filesystem::path state_path;
  // The one lasting strong reference to the window record.
  std::shared_ptr<tav::MainWindowPtr> window_slot;
};

void on_activate(GtkApplication* application, gpointer data) {
  auto* options = static_cast<LaunchOptions*>(data);
  tav::MainWindowPtr& slot = *options->window_slot;
  if (slot) {
    tav::refresh_window(slot);
    gtk_window_present(GTK_WINDOW(slot->window.get()));
    tav::track_window_opened(*slot);
    return;
  }
  std::optional<tav::AppState> state = tav::load_state(options->state_path);
  if (!state) state = tav::default_state(tav::system_zone_name());
  tav::MainWindowPtr window = tav::build_window(
      ADW_APPLICATION(application), tav::WindowOptions{std::move(*state), options->state_path});
  tav::install_usage_tracker(*window);
  gtk_window_present(GTK_WINDOW(window->window.get()));
  tav::track_window_opened(*window);
  slot = std::move(window);
}

void free_launch_options(gpointer data, GClosure*) { delete static_cast<LaunchOptions*>(data); }

int run_application(std::string program, std::filesystem::path state_path) {
  AdwApplication* application = adw_application_new(kApplicationId, GApplicationFlags{});
  if (g_getenv("SNAP") != nullptr) {
    g_application_set_flags(G_APPLICATION(application), G_APPLICATION_NON_UNIQUE);
  }
  const char* search_accels[] = {"<Control>f", "<Control>n", nullptr};
  const char* close_accels[] = {"<Control>w", nullptr};
  gtk_application_set_accels_for_action(GTK_APPLICATION(application), "win.search", search_accels);
  gtk_application_set_accels_for_action(GTK_APPLICATION(application), "window.close", close_accels);
  auto* options = new LaunchOptions{std::move(state_path), std::make_shared<tav::MainWindowPtr>()};
  g_signal_connect_data(application, "activate", G_CALLBACK(on_activate), options,
                        free_launch_options, GConnectFlags{});

  // Only the program's name: no toolkit or application option has any effect.
  char* argv[] = {program.data(), nullptr};
  const int status = g_application_run(G_APPLICATION(application), 1, argv);
  if (status != 0) tav::report_start_failure();
  tav::analytics_shutdown();
  g_object_unref(application);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = argc > 0 && argv[0] != nullptr ? argv[0] : "tavimoren";
  std::filesystem::path state_path = tav::state_path();
  // Saves killed before their rename leave temporary files; nothing else would
  // ever remove them.
  tav::remove_state_leftovers(state_path);
  tav::CrashReportGuard guard = tav::analytics_init();

  // Without a display the toolkit would end the process inside its main loop,
  // before the start-failure report and the usage flush could run.
  if (!gtk_init_check()) {
    g_printerr("tavimoren: cannot open a display\n");
    tav::report_start_failure();
    tav::analytics_shutdown();
    return 1;
  }
  return run_application(std::move(program), std::move(state_path));
}
