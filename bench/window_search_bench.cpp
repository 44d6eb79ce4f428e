// The add-city popover's work per keystroke on the real window: the search
// and the rebuilt result rows (the field's "search-changed" handlers), then
// the frame that lays out and paints them. Needs a display: scripts/bench
// runs it on a virtual one.
//
// Counters: median_ms and worst_ms over every keystroke of every pass (the
// aim is a median under 2 ms and a worst under 8 ms, so typing never drops
// a frame), p95_ms, and handler_median_ms and handler_worst_ms for the
// handlers alone. The virtual display has no graphics hardware: its GL is
// emulated, so the toolkit's cairo renderer stands in unless GSK_RENDERER
// names another.
#include <adwaita.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "state/state.hpp"
#include "window/main_window.hpp"
#include "zone/zone.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Each text typed a character at a time, then cleared.
std::vector<std::string> keystrokes(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& text : texts) {
    for (const char* p = text.c_str(); *p != '\0';) {
      p = g_utf8_next_char(p);
      out.emplace_back(text.c_str(), p);
    }
    out.emplace_back();
  }
  return out;
}

const std::vector<std::string>& english_texts() {
  static const std::vector<std::string> texts = {
      "london",       "new york", "s\xC3\xA3o paulo", "3pm tokyo", "9:30 am tomorrow in london",
      "noon fri pst", "zzzz"};
  return texts;
}

// London, Cairo, Tokyo; then a Latin city and a time question in the Arabic
// interface.
const std::vector<std::string>& arabic_texts() {
  static const std::vector<std::string> texts = {
      "\xD9\x84\xD9\x86\xD8\xAF\xD9\x86",
      "\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9",
      "\xD8\xB7\xD9\x88\xD9\x83\xD9\x8A\xD9\x88", "paris", "3pm tokyo"};
  return texts;
}

// Times of the last handler run and of the frames after it.
struct Probe {
  Clock::time_point changed_start;
  Clock::time_point changed_end;
  bool changed = false;
  Clock::time_point frame_start;
  Clock::duration frame{};
  bool framed = false;
};

gboolean on_change_emitted(GSignalInvocationHint*, guint, const GValue*, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  probe->changed_start = Clock::now();
  return TRUE;
}

void on_changed_after(GtkSearchEntry*, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  probe->changed_end = Clock::now();
  probe->changed = true;
}

void on_before_paint(GdkFrameClock*, gpointer data) {
  static_cast<Probe*>(data)->frame_start = Clock::now();
}

void on_after_paint(GdkFrameClock*, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  // Only a frame that began after the rows were rebuilt shows them.
  if (probe->changed && probe->frame_start >= probe->changed_end && !probe->framed) {
    probe->frame = Clock::now() - probe->frame_start;
    probe->framed = true;
  }
}

void run_for(int ms) {
  const gint64 until = g_get_monotonic_time() + ms * 1000;
  while (g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

void keystroke_work(benchmark::State& state, const char* lang,
                    const std::vector<std::string>& texts) {
  setenv("TZ", "Europe/Berlin", 1);
  tav::AppState app_state = tav::default_state("Europe/Berlin");
  app_state.lang = lang;
  tav::MainWindowPtr window = tav::build_window(nullptr, tav::WindowOptions{app_state, {}});
  gtk_window_present(GTK_WINDOW(window->window.get()));
  run_for(300);
  gtk_popover_popup(GTK_POPOVER(window->search.popover.get()));
  run_for(500);  // the idle warm-ups of the city indexes run here

  Probe probe;
  GtkWidget* entry = window->search.entry.get();
  const guint signal = g_signal_lookup("search-changed", GTK_TYPE_SEARCH_ENTRY);
  const gulong hook = g_signal_add_emission_hook(signal, 0, on_change_emitted, &probe, nullptr);
  const gulong after =
      g_signal_connect_after(entry, "search-changed", G_CALLBACK(on_changed_after), &probe);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window->search.popover.get());
  const gulong before_paint =
      g_signal_connect(clock, "before-paint", G_CALLBACK(on_before_paint), &probe);
  const gulong after_paint =
      g_signal_connect_after(clock, "after-paint", G_CALLBACK(on_after_paint), &probe);

  const std::vector<std::string> typed = keystrokes(texts);
  std::vector<double> costs_ms;
  std::vector<double> handler_ms;
  int missed_frames = 0;  // keystrokes whose frame did not come within 0.5 s
  for (auto _ : state) {
    double pass = 0;
    for (const std::string& text : typed) {
      probe = Probe{};
      gtk_editable_set_text(GTK_EDITABLE(entry), text.c_str());
      const gint64 give_up = g_get_monotonic_time() + 500'000;
      // Waiting is not measured: only the handlers' and the frame's own time count.
      while (!probe.framed && g_get_monotonic_time() < give_up) {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(100);
      }
      missed_frames += probe.framed ? 0 : 1;
      if (!probe.changed) {
        state.SkipWithError("the field did not report the change");
        break;
      }
      const double ms = std::chrono::duration<double, std::milli>(probe.changed_end -
                                                                  probe.changed_start + probe.frame)
                            .count();
      costs_ms.push_back(ms);
      handler_ms.push_back(
          std::chrono::duration<double, std::milli>(probe.changed_end - probe.changed_start)
              .count());
      pass += ms;
    }
    state.SetIterationTime(pass / 1000.0);
  }

  g_signal_handler_disconnect(clock, before_paint);
  g_signal_handler_disconnect(clock, after_paint);
  g_signal_handler_disconnect(entry, after);
  g_signal_remove_emission_hook(signal, hook);
  gtk_window_destroy(GTK_WINDOW(window->window.get()));
  window.reset();
  run_for(100);

  state.counters["keystrokes"] = static_cast<double>(costs_ms.size());
  state.counters["median_ms"] = percentile(costs_ms, 0.5);
  state.counters["p95_ms"] = percentile(costs_ms, 0.95);
  state.counters["worst_ms"] = percentile(costs_ms, 1.0);
  state.counters["handler_median_ms"] = percentile(handler_ms, 0.5);
  state.counters["handler_worst_ms"] = percentile(handler_ms, 1.0);
  state.counters["missed_frames"] = missed_frames;
  state.SetItemsProcessed(static_cast<std::int64_t>(costs_ms.size()));
}

void BM_KeystrokeEnglish(benchmark::State& state) { keystroke_work(state, "en", english_texts()); }
BENCHMARK(BM_KeystrokeEnglish)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_KeystrokeArabic(benchmark::State& state) { keystroke_work(state, "ar", arabic_texts()); }
BENCHMARK(BM_KeystrokeArabic)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("GSK_RENDERER", "cairo", 0);
  if (!gtk_init_check()) {
    fprintf(stderr, "no display; run under gtk/src/tests/run-with-display\n");
    return 1;
  }
  adw_init();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
