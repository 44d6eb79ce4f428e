#include "style/style_sheet.hpp"

namespace tav {

// Colours are written as {{slot}} and filled from a palette by build_css_text.
std::string_view style_sheet_template() {
  return R"css(/* Window and header bar */
window.tavimoren {
  background-color: {{surface}};
  color: {{text}};
}
window.tavimoren headerbar {
  background-color: {{surface_alt}};
  color: {{text}};
  box-shadow: inset 0 -1px {{border}};
  min-height: 46px;
}

/* Day navigation */
.daynav {
  padding: 6px 20px 2px 20px;
  min-height: 34px;
}
.daynav .day {
  font-weight: 600;
  min-width: 96px;
}
.daynav button.flat {
  min-width: 28px;
  min-height: 28px;
  padding: 0;
  color: {{text_muted}};
}
button.now-pill {
  background: {{accent_soft}};
  color: {{accent}};
  font-weight: 600;
  font-size: 12px;
  padding: 3px 10px;
  min-height: 0;
  border-radius: 6px;
  box-shadow: none;
}

/* Selection bar and its split copy button */
.sel-info {
  background: {{accent_soft}};
  border-radius: 0;
  padding: 0 8px 0 16px;
  margin: -6px 0 -2px 0;
  font-size: 13px;
}
.sel-info label {
  font-weight: 600;
}
.sel-info button {
  min-width: 22px;
  min-height: 22px;
  padding: 0;
  margin: 0;
  color: {{text_subtle}};
}
.sel-info button image {
  -gtk-icon-size: 12px;
}
.sel-info .copy-split {
  margin: 0 2px 0 6px;
}
.sel-info .copy-split > button.copy-btn, .sel-info .copy-split > menubutton.copy-more > button {
  color: #ffffff;
  background-color: {{accent_fill}};
  background-image: none;
  box-shadow: none;
  min-height: 22px;
}
.sel-info .copy-split > button.copy-btn {
  padding: 0 8px;
  border-radius: 6px 0 0 6px;
  font-size: 12px;
}
.sel-info .copy-split > menubutton.copy-more > button {
  padding: 0 4px;
  min-width: 18px;
  border-radius: 0 6px 6px 0;
  box-shadow: inset 1px 0 rgba(255, 255, 255, 0.25);
}
.sel-info .copy-split:dir(rtl) {
  margin: 0 6px 0 2px;
}
.sel-info .copy-split > button.copy-btn:dir(rtl) {
  border-radius: 0 6px 6px 0;
}
.sel-info .copy-split > menubutton.copy-more > button:dir(rtl) {
  border-radius: 6px 0 0 6px;
  box-shadow: inset -1px 0 rgba(255, 255, 255, 0.25);
}
.sel-info .copy-split > button.copy-btn:hover, .sel-info .copy-split > menubutton.copy-more > button:hover, .sel-info .copy-split > menubutton.copy-more > button:checked {
  background-image: linear-gradient(rgba(0, 0, 0, 0.18), rgba(0, 0, 0, 0.18));
}

/* Copy menu */
popover.copy-menu > contents {
  padding: 6px;
}
popover.copy-menu .cm-head {
  font-size: 10.5px;
  font-weight: 700;
  letter-spacing: 0.6px;
  color: {{text_subtle}};
  padding: 2px 8px 4px 8px;
}
popover.copy-menu button.cm-item {
  padding: 8px 10px;
  min-height: 0;
  min-width: 0;
  margin: 0;
  border-radius: 8px;
  color: {{text}};
  box-shadow: none;
}
popover.copy-menu button.cm-item.current {
  background: {{accent_soft}};
}
popover.copy-menu .cm-check {
  color: {{accent}};
  -gtk-icon-size: 14px;
}
popover.copy-menu button.cm-link {
  padding: 9px 12px;
  min-height: 0;
  margin: 0 0 2px 0;
  border-radius: 10px;
  color: {{text}};
  box-shadow: inset 0 0 0 1px {{border}};
}
popover.copy-menu button.cm-link:hover {
  background: {{surface_alt}};
}
popover.copy-menu .cm-link-icon {
  color: {{accent}};
  -gtk-icon-size: 15px;
}
popover.copy-menu separator.cm-sep {
  background: {{border}};
  min-height: 1px;
  margin: 6px 2px 4px 2px;
}

/* Main menu */
popover.menu button.menu-share {
  min-height: 32px;
  padding: 0 12px;
  border-radius: 6px;
  font-weight: 400;
}
popover.copy-menu .cm-lang {
  margin-bottom: 2px;
}
popover.copy-menu .cm-lang-drop > button {
  padding: 2px 8px;
  min-height: 0;
  font-size: 12px;
  font-weight: 500;
  color: {{text_muted}};
}
.menu-note {
  font-size: 11px;
  color: {{text_subtle}};
  padding: 0 12px 4px 12px;
}
.menu-note > label {
  font-size: 11px;
  color: {{text_subtle}};
}
.menu-note > label.menu-link link {
  color: {{accent}};
}

/* Language pill */
menubutton.lang-pill > button {
  min-height: 26px;
  padding: 0 9px;
  border-radius: 7px;
  font-size: 12px;
  font-weight: 600;
  background: {{surface}};
  color: {{text_muted}};
  box-shadow: inset 0 0 0 1px {{border}};
}
menubutton.lang-pill > button:hover {
  background: {{surface_alt}};
}
menubutton.lang-pill > button:checked {
  background: {{accent_soft}};
  color: {{accent}};
  box-shadow: inset 0 0 0 1px {{accent_soft}};
}

/* Reset confirmation */
popover.reset-popover > contents {
  padding: 0;
}
.reset-confirm {
  background: {{danger_bg}};
  border: 1px solid {{danger_border}};
  border-radius: 10px;
  padding: 12px 14px;
}
.reset-confirm .rc-question {
  font-weight: 700;
  font-size: 13px;
  color: {{danger_text}};
}
.reset-confirm .rc-detail {
  font-size: 12px;
  color: {{danger_text}};
}
.reset-confirm button {
  min-height: 28px;
  padding: 0 14px;
  font-weight: 600;
  background: {{surface}};
  color: {{text}};
  box-shadow: inset 0 0 0 1px {{danger_border}};
}
.reset-confirm button.destructive-action {
  background: {{danger_fill}};
  color: #ffffff;
  box-shadow: none;
}
.reset-confirm button.destructive-action:hover {
  background-image: linear-gradient(rgba(0, 0, 0, 0.12), rgba(0, 0, 0, 0.12));
}

/* Copy menu entries */
popover.copy-menu .cm-name {
  font-weight: 700;
  font-size: 13px;
}
popover.copy-menu .cm-hint {
  font-weight: 400;
  font-size: 12px;
  color: {{text_subtle}};
}
popover.copy-menu .cm-preview {
  font-weight: 400;
  font-size: 12px;
  color: {{text_muted}};
  background: {{surface}};
  border: 1px solid {{border}};
  border-radius: 6px;
  padding: 6px 8px;
  margin-left: 22px;
}
popover.copy-menu .cm-preview:dir(rtl) {
  margin-left: 0;
  margin-right: 22px;
}

/* The window's notice: a dark pill near the bottom, as the toolkit's toasts */
.notice {
  margin: 12px 12px 24px 12px;
  padding: 6px 6px 6px 12px;
  border-radius: 150px;
  background-color: rgba(0, 0, 0, 0.8);
  color: #ffffff;
  box-shadow: 0 2px 6px rgba(0, 0, 0, 0.2);
}
.notice:dir(rtl) {
  padding: 6px 12px 6px 6px;
}
.notice > button.flat {
  color: #ffffff;
}
.copy-toast {
  font-weight: 600;
}
.copy-toast .ok {
  color: #4ADE80;
}

/* Rows */
.rows {
  padding: 0 20px 12px 20px;
}
.row {
  padding: 14px 0;
  border-radius: 8px;
  transition: background-color 600ms ease-out;
}
.row.flash {
  background-color: {{accent_soft}};
  transition: none;
}
.rows > .row.temp {
  background-color: {{accent_soft}};
  border: 1px dashed {{accent}};
  padding: 12px 7px;
  margin: 6px -8px 0 -8px;
}
button.add-temp {
  background: {{accent_fill}};
  color: #ffffff;
  font-size: 12px;
  font-weight: 600;
  padding: 0 9px;
  min-height: 22px;
  border-radius: 20px;
}
.row + .row {
  border-top: 1px solid {{border}};
}

/* Thin scroll bar of the city list */
scrolledwindow.cities > scrollbar.vertical {
  padding: 0;
  margin: 0;
  border: none;
  background: transparent;
  box-shadow: none;
}
scrolledwindow.cities > scrollbar.vertical trough {
  margin: 0;
  min-width: 0;
  background: transparent;
}
scrolledwindow.cities > scrollbar.vertical slider {
  min-width: 6px;
  min-height: 32px;
  margin: 2px 3px;
  border: none;
  border-radius: 3px;
  background-color: {{text_subtle}};
  opacity: 0.55;
}
scrolledwindow.cities > scrollbar.vertical slider:hover, scrolledwindow.cities > scrollbar.vertical.dragging slider {
  opacity: 0.85;
}

/* City texts and status dots */
.city-name {
  font-size: 17px;
  font-weight: 600;
  letter-spacing: -0.2px;
  color: {{text}};
}
.tz-chip {
  font-size: 10.5px;
  font-weight: 600;
  letter-spacing: 0.3px;
  padding: 0 5px;
  border-radius: 4px;
  background-color: {{surface_alt}};
  color: {{text_subtle}};
  border: 1px solid {{border}};
}
.home-mark {
  color: {{text_subtle}};
}
.time {
  font-size: 22px;
  font-weight: 600;
  letter-spacing: -0.3px;
  font-feature-settings: "tnum";
  min-height: 30px;
  color: {{text}};
}
.time.selected {
  font-size: 18px;
  color: {{accent}};
}
.time.anchor {
  font-size: 18px;
  color: {{text}};
}
.meta {
  font-size: 12.5px;
  color: {{text_muted}};
  min-height: 20px;
}
.meta .status {
  font-weight: 500;
}
.meta .diff {
  color: {{text_subtle}};
  font-feature-settings: "tnum";
}
.dot {
  min-width: 9px;
  min-height: 9px;
  border-radius: 99px;
  box-shadow: inset 0 0 0 1px rgba(15, 23, 42, 0.15);
}
.dot.k2 {
  background-color: {{k2_dot}};
}
.dot.k1 {
  background-color: {{k1_dot}};
}
.dot.k0 {
  background-color: {{k0_dot}};
}

/* Row actions and tags */
.row-actions button, button.tag-add {
  min-width: 24px;
  min-height: 24px;
  padding: 0 4px;
  border-radius: 6px;
  color: {{text_subtle}};
}
.row-actions button:hover {
  background: {{surface_alt}};
  color: {{text}};
}
.row-actions button.danger:hover {
  color: {{now_line}};
}
button.tag-add {
  border: 1px dashed {{border}};
  border-radius: 20px;
  min-height: 18px;
  font-size: 11px;
  padding: 0 6px;
}
button.tag {
  padding: 1px 7px 1px 3px;
  min-height: 0;
  border-radius: 20px;
  font-size: 11px;
  font-weight: 500;
  background: {{surface_alt}};
  color: {{text_muted}};
  border: 1px solid {{border}};
  box-shadow: none;
}
button.tag.team {
  padding-left: 6px;
}
button.tag .ini {
  min-width: 16px;
  min-height: 16px;
  border-radius: 99px;
  font-size: 9px;
  font-weight: 700;
  background: {{border}};
  color: {{text_muted}};
}
.tag-form entry {
  min-height: 22px;
  font-size: 12px;
  padding: 0 6px;
  border-radius: 6px;
  border: 1.5px solid {{accent}};
  background: {{surface}};
  color: {{text}};
}
.tag-form button {
  font-size: 11px;
  padding: 0 7px;
  min-height: 22px;
  border: 1px solid {{border}};
  border-radius: 6px;
}

/* Hour tiles, selection box and now mark */
.tile {
  border-radius: 7px;
  min-width: 0;
}
.tile .num {
  font-size: 15px;
  font-weight: 500;
  font-feature-settings: "tnum";
}
.tile .small {
  font-size: 10px;
  font-weight: 500;
  opacity: 0.7;
}
.tile .sup {
  font-size: 7px;
  margin: 2px 3px 0 3px;
}
.tile .small {
  margin-top: 1px;
}
.tile.k2 {
  background-color: {{k2_tile}};
  color: {{k2_tile_text}};
}
.tile.k1 {
  background-color: {{k1_tile}};
  color: {{k1_tile_text}};
}
.tile.k0 {
  background-color: {{k0_tile}};
  color: {{k0_tile_text}};
  box-shadow: inset 0 0 0 1px {{k0_tile_ring}};
}
.tile.day .small {
  font-weight: 700;
  opacity: 0.9;
}
.tile.now .num {
  font-weight: 700;
}
tilestrip:not(.has-sel) .tile.hl {
  background-image: linear-gradient({{hover_overlay}}, {{hover_overlay}});
}
tilestrip.has-sel .tile.dim {
  opacity: 0.5;
}
.sel-box {
  border: 2px solid {{accent}};
  border-radius: 8px;
}
.now-mark {
  color: {{now_line}};
}

/* Add-city search popover */
.search-box {
  padding: 8px;
}
.search-box list {
  background: transparent;
}
.search-box row {
  padding: 6px 8px;
  border-radius: 7px;
}
.search-box .r-city {
  font-weight: 600;
}
.search-box .r-place {
  color: {{text_subtle}};
  font-size: 12px;
}
.search-box .r-added {
  color: {{text_subtle}};
  font-size: 11.5px;
}
.search-box .r-time {
  font-feature-settings: "tnum";
  color: {{text_muted}};
}
.search-box .empty {
  color: {{text_subtle}};
  padding: 8px;
}
.search-box row.time-result {
  border: 1.5px solid {{accent}};
  background: {{accent_soft}};
  margin-bottom: 4px;
}
.search-box .t-label {
  font-weight: 600;
  color: {{text}};
}
.search-box .t-home, .search-box .t-note {
  color: {{text_muted}};
  font-size: 12px;
}
.search-box .t-icon {
  color: {{accent}};
}
.search-box .r-section {
  color: {{text_subtle}};
  font-size: 10.5px;
  font-weight: 600;
  letter-spacing: 0.6px;
  padding: 2px 8px 0 8px;
}
button.add-btn {
  background: {{accent_fill}};
  color: #ffffff;
  font-size: 12px;
  font-weight: 600;
  padding: 2px 10px;
  border-radius: 7px;
}

/* Empty state */
.empty-state .title {
  font-size: 18px;
  font-weight: 700;
}
.empty-state .sub {
  color: {{text_muted}};
}
button.primary {
  background: {{accent_fill}};
  color: #ffffff;
  font-weight: 600;
  padding: 8px 16px;
  border-radius: 10px;
}
.credit {
  color: {{text_subtle}};
  font-size: 11px;
  padding: 4px 20px 10px 20px;
}
)css";
}

}  // namespace tav
