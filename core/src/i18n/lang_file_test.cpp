/*
 * Tests the language-file reader against the two embedded language files and against edited copies
 * of the English one. A test parses the English text into an ordered JSON document, changes it,
 * dumps it back to text, and hands it to read_ok or read_error, which run the reader and check
 * that it succeeded or failed. Ordered JSON keeps the file's key order, which the array-form test
 * relies on. The Arabic file is also checked against the English one for matching keys, plural
 * forms and placeholders.
 */
#include "i18n/lang_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "embed.hpp"

// Declares the embedded files whose text the tests read through embedded::en_json() and
// embedded::ar_json().
TAV_EMBEDDED(en_json)
TAV_EMBEDDED(ar_json)

namespace tav {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

// Parsed fresh on each call, so every test and every refusal case edits its own copy.
Json english_doc() { return Json::parse(embedded::en_json()); }

// A failure is recorded with the reader's error, but the test goes on with an empty LangFile, so
// later expectations fail instead of reading an empty optional.
LangFile read_ok(const std::string& text) {
  LangFileRead read = read_lang_file(text);
  EXPECT_TRUE(read.file) << read.error;
  return read.file ? std::move(*read.file) : LangFile{};
}

// Expects a refusal and returns its message for the substring checks.
std::string read_error(const std::string& text) {
  LangFileRead read = read_lang_file(text);
  EXPECT_FALSE(read.file);
  return read.error;
}

// The "{name}" placeholders of a text.
std::set<std::string> placeholders(const std::string& text) {
  std::set<std::string> out;
  // Each '{' starts a candidate, and the search resumes one past it: in "{{a}" the first brace
  // fails and the second gives "{a}". A name of letters, digits or '_' closed by '}' counts, so
  // "{ap}" is found while "{}", "{ a}" and an unclosed "{x" are not.
  for (std::size_t open = text.find('{'); open != std::string::npos;
       open = text.find('{', open + 1)) {
    std::size_t end = open + 1;
    while (end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
      ++end;
    if (end > open + 1 && end < text.size() && text[end] == '}')
      out.insert(text.substr(open, end - open + 1));
  }
  return out;
}

TEST(BuiltInLanguageFiles, ReadWithTheirShape) {
  const LangFile en = read_ok(std::string(embedded::en_json()));
  const LangFile ar = read_ok(std::string(embedded::ar_json()));
  EXPECT_EQ(en.language.code, "en");
  EXPECT_EQ(ar.language.code, "ar");
  EXPECT_EQ(ar.language.dir, "rtl");
  EXPECT_EQ(en.plural.size(), 1u);
  EXPECT_EQ(ar.plural.size(), 5u);
  EXPECT_EQ(en.formats.range12Shared, "{a} – {b} {ap}");
  // Arabic gives no value for either optional template, and the reader leaves both nullopt rather
  // than empty text.
  EXPECT_FALSE(ar.formats.range12Shared);
  EXPECT_FALSE(ar.formats.copyShortShared12);
  EXPECT_EQ(en.formats.signMinus, "\u2212");
  EXPECT_EQ(ar.formats.diffHM, "\u200F\u202A{sign}{h}\u202C س {m} د");
  EXPECT_EQ(ar.date.weekdaysTile[1], "اثنين");
  EXPECT_EQ(en.date.monthsLong[11], "December");
}

// Every message keeps its placeholders in Arabic; the one and two plural
// forms name the count in words instead of {n}.
TEST(BuiltInLanguageFiles, ArabicHasEveryEnglishKeyWithItsPlaceholders) {
  const LangFile en = read_ok(std::string(embedded::en_json()));
  const LangFile ar = read_ok(std::string(embedded::ar_json()));
  // Equal sizes plus every English key being found mean the two key sets are the same.
  EXPECT_EQ(en.strings.size(), ar.strings.size());
  for (const auto& [key, value] : en.strings) {
    const auto it = ar.strings.find(key);
    ASSERT_NE(it, ar.strings.end()) << key;
    // A plain English message must stay plain in Arabic, and a plural one must stay plural with at
    // least these four categories.
    if (const auto* text = std::get_if<std::string>(&value)) {
      const auto* translated = std::get_if<std::string>(&it->second);
      ASSERT_NE(translated, nullptr) << key;
      EXPECT_EQ(placeholders(*translated), placeholders(*text)) << key;
    } else {
      const auto* forms = std::get_if<PluralForms>(&it->second);
      ASSERT_NE(forms, nullptr) << key;
      for (const char* category : {"one", "two", "few", "other"})
        EXPECT_TRUE(forms->count(category)) << key << " " << category;
      EXPECT_THAT(forms->at("few"), HasSubstr("{n}"));
      EXPECT_THAT(forms->at("other"), HasSubstr("{n}"));
      EXPECT_THAT(forms->at("two"), ::testing::Not(HasSubstr("{n}")));
    }
  }
}

// Unknown keys at any depth, an extra template, a null or missing optional template, a missing
// plural list and a missing short name are all accepted. The last three come out as nullopt, an
// empty rule list and an empty text.
TEST(ReadLangFile, LenientAboutWhatRecordsDoNotDefine) {
  Json doc = english_doc();
  doc["extra"] = {{"deep", {1, 2, {{"x", nullptr}}}}};
  doc["formats"]["notATemplate"] = 5;
  doc["formats"]["range12Shared"] = nullptr;
  doc["formats"].erase("copyShortShared12");
  doc.erase("plural");
  doc["language"].erase("short");
  const LangFile file = read_ok(doc.dump());
  EXPECT_FALSE(file.formats.range12Shared);
  EXPECT_FALSE(file.formats.copyShortShared12);
  EXPECT_TRUE(file.plural.empty());
  EXPECT_EQ(file.language.shortName, "");
}

// The duplicate text is spliced in by hand because a JSON object here cannot hold a key twice. "a"
// repeats at the message level and "one" repeats inside its plural forms; unlike record fields,
// both repeats are accepted and the later value wins.
TEST(ReadLangFile, RepeatedMessageKeysKeepTheLastValue) {
  Json doc = english_doc();
  doc["strings"] = Json::object();
  std::string text = doc.dump();
  const std::string empty_strings = "\"strings\":{}";
  text.replace(text.find(empty_strings), empty_strings.size(),
               R"("strings":{"a":"first","a":{"one":"x","one":"y"}})");
  const LangFile file = read_ok(text);
  EXPECT_EQ(std::get<PluralForms>(file.strings.at("a")).at("one"), "y");
}

// Each record may be an array with its fields in declaration order: five identity values, a plural
// rule given with only its category and is list, and the templates in the English file's order,
// which must match the Formats field order for this to pass.
TEST(ReadLangFile, RecordsMayBeArraysInFieldOrder) {
  Json doc = english_doc();
  doc["language"] = {"en", "English", "EN", "English", "ltr"};
  doc["plural"] = Json::array({Json::array({"one", {1}})});
  Json formats = Json::array();
  for (auto& [key, value] : doc["formats"].items()) formats.push_back(value);
  doc["formats"] = formats;
  const LangFile file = read_ok(doc.dump());
  EXPECT_EQ(file.language.dir, "ltr");
  ASSERT_EQ(file.plural.size(), 1u);
  EXPECT_EQ(file.plural[0].is, std::vector<std::int64_t>{1});
  EXPECT_EQ(file.formats.copyCalendarLine, english_doc()["formats"]["copyCalendarLine"]);
}

// Each case edits a fresh English document so that it breaks in one way, then checks that the
// error names the problem and carries a position with " line ".
TEST(ReadLangFile, Refusals) {
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    const char* error;
  };
  const Case cases[] = {
      {"missing template", [](Json& d) { d["formats"].erase("time12"); }, "missing field `time12`"},
      {"missing identity", [](Json& d) { d.erase("language"); }, "missing field `language`"},
      {"null required template", [](Json& d) { d["formats"]["time12"] = nullptr; },
       "invalid type: null, expected a string"},
      {"number message", [](Json& d) { d["strings"]["copy.button"] = 5; },
       "data did not match any variant of untagged enum StrValue"},
      {"list message", [](Json& d) { d["strings"]["copy.button"] = {"a"}; },
       "data did not match any variant of untagged enum StrValue"},
      {"plural form not text", [](Json& d) { d["strings"]["copy.toast"]["one"] = 1; },
       "data did not match any variant of untagged enum StrValue"},
      {"three-number pair",
       [](Json& d) {
         // A range is a pair of low and high; three numbers are refused, not cut down to two.
         d["plural"][0]["mod100"] = {3, 10, 12};
       },
       "an array of length 2"},
      {"fraction", [](Json& d) { d["plural"][0]["is"] = {1.5}; }, "floating point `1.5`"},
      {"exponent", [](Json& d) { d["plural"][0]["is"] = {1e3}; }, "floating point"},
      {"record of wrong type", [](Json& d) { d["date"] = "x"; }, "expected struct DateWords"},
      {"list of wrong type", [](Json& d) { d["date"]["months"] = "Jan"; }, "expected a sequence"},
      {"short identity array",
       [](Json& d) {
         // In array form every LangInfo field must be given, including the short name that object
         // form may leave out.
         d["language"] = {"en", "English"};
       },
       "expected struct LangInfo with 5 elements"},
      {"short weekday list", [](Json& d) { d["date"]["weekdays"].erase(6); },
       "expected at least 7 entries in `weekdays`"},
      {"short month list", [](Json& d) { d["date"]["monthsLong"].erase(11); },
       "expected at least 12 entries in `monthsLong`"},
      {"top level not a record", [](Json& d) { d = 1; }, "expected struct LangFile"},
  };
  // EXPECT_THAT does not stop the loop, and c.what labels each failure, so one broken case does
  // not hide the others.
  for (const Case& c : cases) {
    Json doc = english_doc();
    c.change(doc);
    const std::string error = read_error(doc.dump());
    EXPECT_THAT(error, HasSubstr(c.error)) << c.what;
    EXPECT_THAT(error, HasSubstr(" line ")) << c.what;
  }
}

// Record fields, unlike message keys, may not repeat; both the top-level record and the identity
// record are checked.
TEST(ReadLangFile, RefusesKeysGivenTwiceInARecord) {
  const std::string text(embedded::en_json());
  // The whole identity again, as a second "language" key.
  const std::size_t start = text.find("\"language\"");
  // The identity record holds only strings, so the first '}' after its key closes it; the copy
  // spliced in after it repeats the whole "language" entry.
  const std::size_t end = text.find('}', start) + 1;
  const std::string twice =
      text.substr(0, end) + ",\n  " + text.substr(start, end - start) + text.substr(end);
  EXPECT_THAT(read_error(twice), HasSubstr("duplicate field `language`"));

  std::string code_twice = text;
  // A second "code" key goes in front of the first one in the identity record.
  code_twice.insert(code_twice.find("\"code\""), "\"code\": \"xx\", ");
  const std::string error = read_error(code_twice);
  EXPECT_THAT(error, HasSubstr("duplicate field `code`"));
  EXPECT_THAT(error, HasSubstr("at line 3 column"));
}

// Trailing text, a document cut in half and an empty text all fail; ten thousand nested '[' must
// end at a recursion limit rather than being read to that depth.
TEST(ReadLangFile, RefusesBrokenJson) {
  const std::string text(embedded::en_json());
  EXPECT_THAT(read_error(text + " x"), HasSubstr("line"));
  EXPECT_FALSE(read_lang_file(text.substr(0, text.size() / 2)).file);
  EXPECT_FALSE(read_lang_file("").file);
  EXPECT_THAT(read_error(std::string(10000, '[')), HasSubstr("recursion limit"));
}

}  // namespace
}  // namespace tav
