/*
 * Google Test cases for the usage-event helpers: the exact JSON of the common properties and of
 * built events, allow-list matching, the lifecycle sequence, package classification, desktop-name
 * parsing, and reading os-release from temporary files. Expected values are compared as dump()
 * strings, so they check key order as well as values. The version text in them must match
 * TAV_VERSION.
 */
#include "usage_events.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tav {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The function-local static is built once and then serves both as the common input and as the
// reference value.
const Json& sample_common() {
  static const Json common = common_properties(std::string("Debian GNU/Linux 12 (bookworm)"),
                                               "package", std::string("GNOME"));
  return common;
}

TEST(CommonProperties, KeysInTheirFixedOrderWithAbsentOnesLeftOut) {
  EXPECT_EQ(
      sample_common().dump(),
      R"J({"$lib":"tavimoren-linux","$lib_version":"0.1.2","$app_version":"0.1.2","$os":"Linux",)J"
      R"J("$os_version":"Debian GNU/Linux 12 (bookworm)","$device_type":"Desktop",)J"
      R"J("$process_person_profile":false,"package":"package","desktop":"GNOME"})J");
  // With no os_version and no desktop, those two keys are missing and the others keep their
  // relative order.
  EXPECT_EQ(
      common_properties(std::nullopt, "tarball", std::nullopt).dump(),
      R"J({"$lib":"tavimoren-linux","$lib_version":"0.1.2","$app_version":"0.1.2","$os":"Linux",)J"
      R"J("$device_type":"Desktop","$process_person_profile":false,"package":"tarball"})J");
}

TEST(UsageEvent, EventOwnPropertiesFollowTheCommonOnesAndReplaceInPlace) {
  Json copy = {{"format", "full"}, {"cities", 3}, {"ok", true}};
  // The timestamp argument is in milliseconds, so its last three digits, 123, show up as the
  // ".123" fraction. The event's own keys are appended after the common ones, in the order given.
  Json event = build_usage_event("tool_copy", "id-1", sample_common(), copy, 1'700'000'000'123);
  EXPECT_EQ(
      event.dump(),
      R"J({"event":"tool_copy","distinct_id":"id-1","timestamp":"2023-11-14T22:13:20.123Z",)J"
      R"J("properties":{"$lib":"tavimoren-linux","$lib_version":"0.1.2","$app_version":"0.1.2",)J"
      R"J("$os":"Linux","$os_version":"Debian GNU/Linux 12 (bookworm)","$device_type":"Desktop",)J"
      R"J("$process_person_profile":false,"package":"package","desktop":"GNOME",)J"
      R"J("format":"full","cities":3,"ok":true}})J");

  // Overriding "$os" replaces it in place. It stays the fourth key, after $lib, $lib_version and
  // $app_version, and no key is added, so the size equals the common size.
  Json replaced = build_usage_event("tool_copy", "id-1", sample_common(), {{"$os", "Other"}}, 0);
  auto& properties = replaced["properties"];
  EXPECT_EQ(properties["$os"], "Other");
  EXPECT_EQ(std::next(properties.begin(), 3).key(), "$os");
  EXPECT_EQ(properties.size(), sample_common().size());
}

TEST(UsageEvent, PropertiesThatAreNotAnObjectAreIgnored) {
  // Null, array, string and number each leave exactly the common properties.
  for (const Json& properties : {Json(nullptr), Json::array({1, 2}), Json("x"), Json(3)}) {
    Json event = build_usage_event("tell_friend", "id", sample_common(), properties, 0);
    EXPECT_EQ(event["properties"], sample_common()) << properties.dump();
  }
}

TEST(AllowedEvents, ExactNamesOnly) {
  for (const char* name :
       {"Application Installed", "Application Updated", "Application Opened", "window_opened",
        "tool_city_added", "tool_city_removed", "language_changed", "share_link_copied",
        "link_clicked", "tool_copy", "tool_time_selected", "tell_friend"})
    EXPECT_TRUE(is_allowed_event(name)) << name;
  // These differ from allowed names only by case, by being a substring, by a trailing space, or by
  // being empty.
  for (const char* name : {"Tool_copy", "copy", "tool_copy ", "", "application opened"})
    EXPECT_FALSE(is_allowed_event(name)) << name;
}

TEST(LifecycleEvents, InstalledUpdatedOrOnlyOpened) {
  // Flattens the sequence to "name json; " pieces so that one string comparison checks both order
  // and contents.
  auto dump = [](const std::optional<std::string>& previous) {
    std::string out;
    for (const auto& [name, properties] : lifecycle_events(previous))
      out += name + " " + properties.dump() + "; ";
    return out;
  };
  EXPECT_EQ(
      dump(std::nullopt),
      R"J(Application Installed {"version":"0.1.2"}; Application Opened {"version":"0.1.2"}; )J");
  EXPECT_EQ(dump("0.1.1"),
            R"J(Application Updated {"version":"0.1.2","previous_version":"0.1.1"}; )J"
            R"J(Application Opened {"version":"0.1.2"}; )J");
  EXPECT_EQ(dump("0.1.2"), R"J(Application Opened {"version":"0.1.2"}; )J");
}

TEST(PackageKind, FlatpakThenSnapThenUsrThenTarball) {
  EXPECT_EQ(package_kind_for(true, true, fs::path("/usr/bin/x")), "flatpak");
  EXPECT_EQ(package_kind_for(false, true, fs::path("/usr/bin/x")), "snap");
  EXPECT_EQ(package_kind_for(false, false, fs::path("/usr/bin/x")), "package");
  // "/usrlocal" shows the check compares components, not a string prefix. "/opt/usr" shows "usr"
  // must be the component right after the root.
  EXPECT_EQ(package_kind_for(false, false, fs::path("/usrlocal/x")), "tarball");
  EXPECT_EQ(package_kind_for(false, false, fs::path("/opt/usr/x")), "tarball");
  EXPECT_EQ(package_kind_for(false, false, std::nullopt), "tarball");
}

TEST(DesktopName, TextBeforeTheFirstColon) {
  EXPECT_EQ(desktop_name("ubuntu:GNOME"), "ubuntu");
  EXPECT_EQ(desktop_name(":GNOME"), "");
  EXPECT_EQ(desktop_name("KDE"), "KDE");
  EXPECT_EQ(desktop_name(nullptr), std::nullopt);
  // A lone 0xFF byte is never valid UTF-8, so g_utf8_validate rejects it.
  EXPECT_EQ(desktop_name("\xff"), std::nullopt);
}

class OsReleaseFiles : public ::testing::Test {
 protected:
  // g_mkdtemp replaces the XXXXXX in place, which gives each test its own directory; TearDown
  // removes it with everything in it.
  void SetUp() override {
    char pattern[] = "/tmp/tav-osrel-XXXXXX";
    ASSERT_NE(g_mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path file(const std::string& name, const std::string& content) {
    // Binary mode keeps "\r\n" exactly, so the carriage-return stripping is really tested.
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return dir_ / name;
  }
  fs::path dir_;
};

TEST_F(OsReleaseFiles, FirstReadableFileDecides) {
  fs::path good = file("good", "NAME=x\r\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\r\n");
  fs::path empty_value = file("empty", "PRETTY_NAME=\"\"\n");
  fs::path no_line = file("none", "NAME=Debian\n");
  fs::path many_quotes = file("quotes", "PRETTY_NAME=\"\"Arch\"\"\"\nPRETTY_NAME=Second\n");
  fs::path missing = dir_ / "missing";

  // The missing file is skipped. The empty-value and no-line files can be read, so they decide
  // nullopt even though the good file follows. The quotes file has all its quotes stripped, and
  // its second PRETTY_NAME line is never reached.
  EXPECT_EQ(os_pretty_name_from({missing, good}), "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(os_pretty_name_from({empty_value, good}), std::nullopt);
  EXPECT_EQ(os_pretty_name_from({no_line, good}), std::nullopt);
  EXPECT_EQ(os_pretty_name_from({many_quotes}), "Arch");
  EXPECT_EQ(os_pretty_name_from({missing}), std::nullopt);
}

}  // namespace
}  // namespace tav
