/*
 * Wraps content in an overlay that also holds two sample labels, and fills those labels with the
 * widest time texts of a language and clock. wrap_in_time_room must run first, because it creates
 * the labels and stores them in the TimeRoom that fill_time_room writes to. fill_time_room
 * rewrites the labels only when the language or clock changes.
 */
#include "window/time_room.hpp"

#include <vector>

#include "i18n/widest_time_texts.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

// The presentation role keeps the samples out of what assistive technologies read.
GtkWidget* unseen(GType type) {
  return GTK_WIDGET(
      g_object_new(type, "accessible-role", GTK_ACCESSIBLE_ROLE_PRESENTATION, nullptr));
}

// Left-aligned, with the given CSS classes, so a sample is measured with the same styling as a
// row's time line.
GtkWidget* sample_label(std::initializer_list<const char*> css_classes) {
  GtkWidget* label = unseen(GTK_TYPE_LABEL);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  for (const char* css_class : css_classes) gtk_widget_add_css_class(label, css_class);
  return label;
}

// One sample a line: a label is as wide as its widest line.
std::string lines(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) {
    // Newlines go only between texts: {"a", "bb"} gives "a\nbb", and an empty list gives "".
    if (!joined.empty()) joined += '\n';
    joined += text;
  }
  return joined;
}

}  // namespace

GtkWidget* wrap_in_time_room(TimeRoom& room, GtkWidget* content, GtkSizeGroup* name_group) {
  GtkWidget* samples = unseen(GTK_TYPE_BOX);
  gtk_orientable_set_orientation(GTK_ORIENTABLE(samples), GTK_ORIENTATION_VERTICAL);
  GtkWidget* clock = sample_label({"time"});
  GtkWidget* span = sample_label({"time", "selected"});
  append_all(samples, {clock, span});
  // Zero opacity and no pointer targeting make the samples unseen and unclickable, but they are
  // still measured.
  gtk_widget_set_opacity(samples, 0);
  gtk_widget_set_can_target(samples, FALSE);
  gtk_widget_set_halign(samples, GTK_ALIGN_START);
  gtk_widget_set_valign(samples, GTK_ALIGN_START);
  // Through the size group, the name columns grow to at least the samples' width.
  gtk_size_group_add_widget(name_group, samples);

  GtkWidget* overlay = overlay_group();
  gtk_overlay_set_child(GTK_OVERLAY(overlay), content);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), samples);
  // Clipped to the overlay, so a sample wider than the content never draws outside it.
  gtk_overlay_set_clip_overlay(GTK_OVERLAY(overlay), samples, TRUE);
  room.samples = keep_object(samples);
  room.clock = keep_object(clock);
  room.span = keep_object(span);
  return overlay;
}

void fill_time_room(TimeRoom& room, const Language& language, bool hour12) {
  // The key is the language code followed by ":12" or ":24". When it equals the key last written,
  // the labels are left as they are.
  std::string key = language.code() + (hour12 ? ":12" : ":24");
  if (key == room.written_for) return;
  const WidestTimeTexts texts = widest_time_texts(language, hour12);
  gtk_label_set_text(GTK_LABEL(room.clock.get()), lines(texts.clock).c_str());
  gtk_label_set_text(GTK_LABEL(room.span.get()), lines(texts.span).c_str());
  // The key is stored only after both labels have been written.
  room.written_for = std::move(key);
}

}  // namespace tav
