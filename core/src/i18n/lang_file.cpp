/*
 * Reads a language file's JSON text into a LangFile, reporting the first problem as a message with
 * a line and column. read_lang_file drives nlohmann's SAX parser through CountingIterator, which
 * publishes the byte offset the lexer has reached. TreeBuilder turns the events into a Node tree
 * that keeps repeated keys and stamps every value with an offset. The read_* functions then walk
 * the tree through the table-driven read_record, throwing ReadError with an offset at the first
 * mismatch, and read_lang_file turns that offset into a line and column. Each record may be
 * written either as an object keyed by field name or as an array in field order.
 */
#include "i18n/lang_file.hpp"

#include <array>
#include <cstddef>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace tav {
namespace {

// A JSON value as the SAX pass saw it. Unlike a parsed nlohmann value it keeps
// every member of an object, repeated keys included, and where each value sat
// in the text, so the record readers can name duplicates and place errors.
struct Node {
  // Int and Uint both exist because nlohmann reports integers through separate signed and unsigned
  // callbacks; read_i64 accepts either.
  enum class Kind { Null, Bool, Int, Uint, Float, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsigned_integer = 0;
  std::string text;                      // string value, or the literal of a float
  std::vector<Node> items;               // array items, or object member values
  // For an object, items[i] is the value of keys[i]: key() records a key and its position, then
  // the value's own callback appends the matching item.
  std::vector<std::string> keys;         // object member keys
  std::vector<std::size_t> key_offsets;  // where each key was read
  // Offsets count the bytes the lexer had consumed when the event fired, so they point at or after
  // the end of the token rather than at its start.
  std::size_t offset = 0;                // where the value was read
  std::size_t end_offset = 0;            // where a container closed
};

// std::string::npos as offset marks a message that already states its own position.
struct ReadError {
  std::string message;
  std::size_t offset;
};

// Hands every byte to nlohmann's lexer while recording how far it has read,
// which is the only way to learn positions from inside a SAX handler.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // Every copy writes through the same read_up_to, so the builder sees the lexer's position
  // whichever copy advanced.
  CountingIterator(const char* p, const char** read_up_to) : p_(p), read_up_to_(read_up_to) {}
  reference operator*() const { return *p_; }
  CountingIterator& operator++() {
    ++p_;
    *read_up_to_ = p_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  // Only the position is compared, so the lexer stops when its copy reaches the end iterator built
  // over begin + size.
  bool operator==(const CountingIterator& other) const { return p_ == other.p_; }
  bool operator!=(const CountingIterator& other) const { return p_ != other.p_; }

 private:
  const char* p_;
  const char** read_up_to_;
};

// Deeper nesting than any language file needs is refused, so neither the
// tree nor its destruction can exhaust the stack.
constexpr std::size_t kMaxDepth = 128;

// Scalars and new containers are appended to the innermost open container on stack_, or become
// root_ when nothing is open; returning false from any event stops the parse.
class TreeBuilder {
 public:
  using json = nlohmann::json;

  TreeBuilder(const char* begin, const char** read_up_to)
      : begin_(begin), read_up_to_(read_up_to) {}

  bool null() { return scalar(Node{}); }
  bool boolean(bool value) {
    Node n;
    n.kind = Node::Kind::Bool;
    n.boolean = value;
    return scalar(std::move(n));
  }
  bool number_integer(json::number_integer_t value) {
    Node n;
    n.kind = Node::Kind::Int;
    n.integer = value;
    return scalar(std::move(n));
  }
  bool number_unsigned(json::number_unsigned_t value) {
    Node n;
    n.kind = Node::Kind::Uint;
    n.unsigned_integer = value;
    return scalar(std::move(n));
  }
  // Only the literal is kept, so a float is reported exactly as written; no reader accepts a float
  // anywhere.
  bool number_float(json::number_float_t, const json::string_t& literal) {
    Node n;
    n.kind = Node::Kind::Float;
    n.text = literal;
    return scalar(std::move(n));
  }
  bool string(json::string_t& value) {
    Node n;
    n.kind = Node::Kind::String;
    n.text = std::move(value);
    return scalar(std::move(n));
  }
  // Refusing a binary value stops the parse without setting error_, which read_lang_file then
  // reports as a plain syntax error.
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Node::Kind::Object); }
  // Keys arrive before their values, so the open object here is the one the next value lands in.
  bool key(json::string_t& name) {
    Node& object = *stack_.back();
    object.keys.push_back(std::move(name));
    object.key_offsets.push_back(here());
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Node::Kind::Array); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    std::string message = e.what();
    // Drop nlohmann's "[json.exception.parse_error.101] " tag; the rest
    // already names the line and column.
    if (!message.empty() && message.front() == '[') {
      std::size_t close_bracket = message.find("] ");
      if (close_bracket != std::string::npos) message.erase(0, close_bracket + 2);
    }
    error_ = ReadError{std::move(message), std::string::npos};
    return false;
  }

  std::optional<ReadError> error() const { return error_; }
  // Moves the tree out; call once, after a successful parse, when stack_ is empty.
  Node take_root() { return std::move(root_); }

 private:
  std::size_t here() const { return static_cast<std::size_t>(*read_up_to_ - begin_); }

  bool scalar(Node n) {
    add(std::move(n));
    return true;
  }

  // The returned pointer aims into root_ or into the parent's items and stays valid only until
  // that vector next grows.
  Node* add(Node n) {
    n.offset = here();
    if (stack_.empty()) {
      root_ = std::move(n);
      return &root_;
    }
    stack_.back()->items.push_back(std::move(n));
    return &stack_.back()->items.back();
  }
  bool open(Node::Kind kind) {
    // The check runs before the push, so at most kMaxDepth containers are open at once: the 129th
    // nested '[' fails here.
    if (stack_.size() >= kMaxDepth) {
      error_ = ReadError{"recursion limit exceeded", here()};
      return false;
    }
    Node n;
    n.kind = kind;
    // Only the innermost open container grows, so pointers to the ones
    // around it stay valid.
    stack_.push_back(add(std::move(n)));
    return true;
  }
  bool close() {
    // Stamped after the closing bracket was read; missing-field and length errors for this
    // container are reported there.
    stack_.back()->end_offset = here();
    stack_.pop_back();
    return true;
  }

  const char* begin_;
  const char** read_up_to_;
  Node root_;
  std::vector<Node*> stack_;
  std::optional<ReadError> error_;
};

// Every record-reading error leaves through this throw, and only read_lang_file catches it.
[[noreturn]] void fail(std::string message, std::size_t offset) {
  throw ReadError{std::move(message), offset};
}

// Builds the value phrases in error messages, such as integer `5` or string "abc"; string text is
// inserted as read, without escaping.
std::string describe(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Null:
      return "null";
    case Node::Kind::Bool:
      return n.boolean ? "boolean `true`" : "boolean `false`";
    case Node::Kind::Int:
      return "integer `" + std::to_string(n.integer) + "`";
    case Node::Kind::Uint:
      return "integer `" + std::to_string(n.unsigned_integer) + "`";
    case Node::Kind::Float:
      return "floating point `" + n.text + "`";
    case Node::Kind::String:
      return "string \"" + n.text + "\"";
    case Node::Kind::Array:
      return "sequence";
    case Node::Kind::Object:
      return "map";
  }
  return "value";
}

[[noreturn]] void wrong_type(const Node& n, std::string_view expected) {
  fail("invalid type: " + describe(n) + ", expected " + std::string(expected), n.offset);
}

std::string read_text(const Node& n) {
  if (n.kind != Node::Kind::String) wrong_type(n, "a string");
  return n.text;
}

// Null reads as absent; any other non-string is a type error from read_text.
std::optional<std::string> read_optional_text(const Node& n) {
  if (n.kind == Node::Kind::Null) return std::nullopt;
  return read_text(n);
}

std::vector<std::string> read_texts(const Node& n) {
  if (n.kind != Node::Kind::Array) wrong_type(n, "a sequence");
  std::vector<std::string> out;
  out.reserve(n.items.size());
  for (const Node& item : n.items) out.push_back(read_text(item));
  return out;
}

// A Uint above the int64 maximum, such as 9223372036854775808, is a value error rather than a type
// error; every other kind is a type error.
std::int64_t read_i64(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Int:
      return n.integer;
    case Node::Kind::Uint:
      if (n.unsigned_integer <=
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(n.unsigned_integer);
      fail("invalid value: " + describe(n) + ", expected i64", n.offset);
    default:
      wrong_type(n, "i64");
  }
}

std::optional<std::vector<std::int64_t>> read_optional_i64s(const Node& n) {
  if (n.kind == Node::Kind::Null) return std::nullopt;
  if (n.kind != Node::Kind::Array) wrong_type(n, "a sequence");
  std::vector<std::int64_t> out;
  out.reserve(n.items.size());
  for (const Node& item : n.items) out.push_back(read_i64(item));
  return out;
}

// Both ends are read as given, with no check on their order; a wrong length is reported at the
// closing bracket.
std::optional<IntRange> read_optional_pair(const Node& n) {
  if (n.kind == Node::Kind::Null) return std::nullopt;
  if (n.kind != Node::Kind::Array) wrong_type(n, "an array of length 2");
  if (n.items.size() != 2)
    fail("invalid length " + std::to_string(n.items.size()) + ", expected an array of length 2",
         n.end_offset);
  return IntRange{read_i64(n.items[0]), read_i64(n.items[1])};
}

// One field of a record: its key, whether it may be left out (object form) or
// cut off at the end (array form), and how its value is read into the record.
template <class R>
struct FieldSpec {
  std::string_view name;
  // When the field is absent, the record keeps whatever value out already held.
  bool has_default;
  // A plain function pointer, so the captureless lambdas in the field tables convert to it and the
  // tables can be constexpr.
  void (*read)(const Node&, R&);
};

// In object form keys match fields by name and unknown keys are ignored; a repeated known key
// fails at the second key's offset, and an absent field without a default fails at the closing
// brace. In array form items fill fields in order, so only trailing defaultable fields may be left
// off. On failure out is left partly filled.
template <class R>
void read_record(const Node& node, std::span<const FieldSpec<R>> fields, std::string_view record,
                 R& out) {
  if (node.kind == Node::Kind::Object) {
    std::vector<bool> seen(fields.size(), false);
    for (std::size_t m = 0; m < node.keys.size(); ++m) {
      for (std::size_t f = 0; f < fields.size(); ++f) {
        if (fields[f].name != node.keys[m]) continue;
        if (seen[f]) fail("duplicate field `" + node.keys[m] + "`", node.key_offsets[m]);
        seen[f] = true;
        fields[f].read(node.items[m], out);
        break;
      }
    }
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (!seen[f] && !fields[f].has_default)
        fail("missing field `" + std::string(fields[f].name) + "`", node.end_offset);
    }
    return;
  }
  if (node.kind == Node::Kind::Array) {
    const std::size_t given = node.items.size();
    // More items than fields fails here; fewer are checked against has_default below.
    if (given > fields.size())
      fail("invalid length " + std::to_string(given) + ", expected fewer elements in array",
           node.end_offset);
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (f < given) {
        fields[f].read(node.items[f], out);
      } else if (!fields[f].has_default) {
        fail("invalid length " + std::to_string(given) + ", expected struct " +
                 std::string(record) + " with " + std::to_string(fields.size()) + " elements",
             node.end_offset);
      }
    }
    return;
  }
  // Any scalar where a record is expected is a type error that names the record.
  wrong_type(node, "struct " + std::string(record));
}

// In the array form "short" cannot be omitted despite its default, since the required englishName
// and dir follow it; a four-item array fails with "expected struct LangInfo with 5 elements".
void read_lang_info(const Node& node, LangInfo& out) {
  static constexpr std::array<FieldSpec<LangInfo>, 5> kFields{{
      {"code", false, [](const Node& n, LangInfo& r) { r.code = read_text(n); }},
      {"name", false, [](const Node& n, LangInfo& r) { r.name = read_text(n); }},
      {"short", true, [](const Node& n, LangInfo& r) { r.shortName = read_text(n); }},
      {"englishName", false, [](const Node& n, LangInfo& r) { r.englishName = read_text(n); }},
      {"dir", false, [](const Node& n, LangInfo& r) { r.dir = read_text(n); }},
  }};
  read_record<LangInfo>(node, kFields, "LangInfo", out);
}

// Only category is required, so ["other"] is a complete rule in array form.
void read_plural_rule(const Node& node, PluralRule& out) {
  static constexpr std::array<FieldSpec<PluralRule>, 5> kFields{{
      {"category", false, [](const Node& n, PluralRule& r) { r.category = read_text(n); }},
      {"is", true, [](const Node& n, PluralRule& r) { r.is = read_optional_i64s(n); }},
      {"mod10", true, [](const Node& n, PluralRule& r) { r.mod10 = read_optional_pair(n); }},
      {"mod100", true, [](const Node& n, PluralRule& r) { r.mod100 = read_optional_pair(n); }},
      {"notMod100", true,
       [](const Node& n, PluralRule& r) { r.notMod100 = read_optional_pair(n); }},
  }};
  read_record<PluralRule>(node, kFields, "PluralRule", out);
}

std::vector<PluralRule> read_plural_rules(const Node& n) {
  if (n.kind != Node::Kind::Array) wrong_type(n, "a sequence");
  // Sized up front so each rule is read in place; an error inside an item carries that item's
  // offset.
  std::vector<PluralRule> out(n.items.size());
  for (std::size_t i = 0; i < n.items.size(); ++i) read_plural_rule(n.items[i], out[i]);
  return out;
}

// The texts index these lists by weekday and month; a short list is refused
// here instead of being read past its end later.
void require_entries(const std::vector<std::string>& list, std::size_t needed, std::string_view key,
                     const Node& node) {
  if (list.size() < needed)
    fail("invalid length " + std::to_string(list.size()) + ", expected at least " +
             std::to_string(needed) + " entries in `" + std::string(key) + "`",
         node.end_offset);
}

// The length checks run only after every field has been read, so a type error inside a list is
// reported before a short list, which is placed at the record's closing bracket.
void read_date_words(const Node& node, DateWords& out) {
  static constexpr std::array<FieldSpec<DateWords>, 11> kFields{{
      {"weekdays", false, [](const Node& n, DateWords& r) { r.weekdays = read_texts(n); }},
      {"weekdaysTile", false, [](const Node& n, DateWords& r) { r.weekdaysTile = read_texts(n); }},
      {"weekdaysLong", false, [](const Node& n, DateWords& r) { r.weekdaysLong = read_texts(n); }},
      {"months", false, [](const Node& n, DateWords& r) { r.months = read_texts(n); }},
      {"monthsLong", false, [](const Node& n, DateWords& r) { r.monthsLong = read_texts(n); }},
      {"am", false, [](const Node& n, DateWords& r) { r.am = read_text(n); }},
      {"pm", false, [](const Node& n, DateWords& r) { r.pm = read_text(n); }},
      {"amTile", false, [](const Node& n, DateWords& r) { r.amTile = read_text(n); }},
      {"pmTile", false, [](const Node& n, DateWords& r) { r.pmTile = read_text(n); }},
      {"amCalendar", false, [](const Node& n, DateWords& r) { r.amCalendar = read_text(n); }},
      {"pmCalendar", false, [](const Node& n, DateWords& r) { r.pmCalendar = read_text(n); }},
  }};
  read_record<DateWords>(node, kFields, "DateWords", out);
  require_entries(out.weekdays, 7, "weekdays", node);
  require_entries(out.weekdaysTile, 7, "weekdaysTile", node);
  require_entries(out.weekdaysLong, 7, "weekdaysLong", node);
  require_entries(out.months, 12, "months", node);
  require_entries(out.monthsLong, 12, "monthsLong", node);
}

#define TAV_TEXT(key)                                                    \
  {                                                                      \
#key, false, [](const Node& n, Formats& r) { r.key = read_text(n); } \
  }
// Optional templates have no default: in the array form they must be given, as text or null.
#define TAV_OPTIONAL_TEXT(key)                                                    \
  {                                                                               \
#key, false, [](const Node& n, Formats& r) { r.key = read_optional_text(n); } \
  }

// In the array form all 35 templates must appear in this order, null standing in for either
// optional one.
void read_formats(const Node& node, Formats& out) {
  static constexpr std::array<FieldSpec<Formats>, 35> kFields{{
      TAV_TEXT(time12),
      TAV_TEXT(time12Bare),
      TAV_TEXT(time24),
      TAV_TEXT(range),
      TAV_OPTIONAL_TEXT(range12Shared),
      TAV_TEXT(rangeOnDay),
      TAV_TEXT(rangeCrossing),
      TAV_TEXT(dayNav),
      TAV_TEXT(date),
      TAV_TEXT(dateYear),
      TAV_TEXT(signPlus),
      TAV_TEXT(signMinus),
      TAV_TEXT(diffSame),
      TAV_TEXT(diffH),
      TAV_TEXT(diffM),
      TAV_TEXT(diffHM),
      TAV_TEXT(diffDay),
      TAV_TEXT(durationHM),
      TAV_TEXT(listSep),
      TAV_TEXT(copyFullLine),
      TAV_TEXT(copyFullCrossing),
      TAV_TEXT(copyShortTime),
      TAV_TEXT(copyShortTimeMin),
      TAV_TEXT(copyShortRange),
      TAV_OPTIONAL_TEXT(copyShortShared12),
      TAV_TEXT(copyShortRange12),
      TAV_TEXT(copyShortCrossing),
      TAV_TEXT(copyOneLineItem),
      TAV_TEXT(copyOneLineDay),
      TAV_TEXT(copyDaySep),
      TAV_TEXT(calTime12),
      TAV_TEXT(calTime12Min),
      TAV_TEXT(calRange),
      TAV_TEXT(calCrossing),
      TAV_TEXT(copyCalendarLine),
  }};
  // In the object form a missing optional template is simply absent.
  if (node.kind == Node::Kind::Object) {
    // The static table is constexpr and cannot be changed, so the relaxed copy is made on each
    // call.
    std::array<FieldSpec<Formats>, 35> object_fields = kFields;
    for (FieldSpec<Formats>& f : object_fields) {
      if (f.name == "range12Shared" || f.name == "copyShortShared12") f.has_default = true;
    }
    read_record<Formats>(node, object_fields, "Formats", out);
    return;
  }
  read_record<Formats>(node, kFields, "Formats", out);
}

#undef TAV_TEXT
#undef TAV_OPTIONAL_TEXT

// A string is one message; an object whose member values are all strings is a set of plural forms
// keyed by category, an empty object giving no forms, while {"one": "x", "other": 1} fails.
StrValue read_str_value(const Node& n) {
  if (n.kind == Node::Kind::String) return n.text;
  if (n.kind == Node::Kind::Object) {
    bool all_texts = true;
    for (const Node& form : n.items) all_texts = all_texts && form.kind == Node::Kind::String;
    if (all_texts) {
      PluralForms forms;
      // A repeated category replaces the earlier one.
      for (std::size_t i = 0; i < n.keys.size(); ++i)
        forms.insert_or_assign(n.keys[i], n.items[i].text);
      return forms;
    }
  }
  fail("data did not match any variant of untagged enum StrValue", n.offset);
}

TextMap<StrValue> read_strings(const Node& n) {
  if (n.kind != Node::Kind::Object) wrong_type(n, "a map");
  TextMap<StrValue> out;
  out.reserve(n.keys.size());
  // A repeated message key replaces the earlier one.
  for (std::size_t i = 0; i < n.keys.size(); ++i)
    out.insert_or_assign(n.keys[i], read_str_value(n.items[i]));
  return out;
}

// Only plural may be left out; the other four sections are required in both forms.
void read_lang_file_record(const Node& node, LangFile& out) {
  static constexpr std::array<FieldSpec<LangFile>, 5> kFields{{
      {"language", false, [](const Node& n, LangFile& r) { read_lang_info(n, r.language); }},
      {"plural", true, [](const Node& n, LangFile& r) { r.plural = read_plural_rules(n); }},
      {"date", false, [](const Node& n, LangFile& r) { read_date_words(n, r.date); }},
      {"formats", false, [](const Node& n, LangFile& r) { read_formats(n, r.formats); }},
      {"strings", false, [](const Node& n, LangFile& r) { r.strings = read_strings(n); }},
  }};
  read_record<LangFile>(node, kFields, "LangFile", out);
}

std::string with_position(std::string message, std::string_view text, std::size_t offset) {
  if (offset == std::string::npos) return message;  // nlohmann already placed it
  if (offset > text.size()) offset = text.size();
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return message + " at line " + std::to_string(line) + " column " +
         std::to_string(offset - line_start + 1);
}

}  // namespace

LangFileRead read_lang_file(std::string_view text) {
  const char* begin = text.data();
  // Starts at begin, so a failure before any byte is consumed reports offset 0.
  const char* read_up_to = begin;
  TreeBuilder builder(begin, &read_up_to);
  const bool parsed =
      nlohmann::json::sax_parse(CountingIterator(begin, &read_up_to),
                                CountingIterator(begin + text.size(), &read_up_to), &builder);
  if (!parsed) {
    // The fallback covers a stop with no recorded error, such as a binary value, and places it
    // where the lexer stopped.
    ReadError e = builder.error().value_or(
        ReadError{"syntax error", static_cast<std::size_t>(read_up_to - begin)});
    return {std::nullopt, with_position(std::move(e.message), text, e.offset)};
  }
  const Node root = builder.take_root();
  // Only record reading throws ReadError, so the try covers just that step, and only the first
  // failure's message is returned.
  try {
    LangFile file;
    read_lang_file_record(root, file);
    return {std::move(file), {}};
  } catch (const ReadError& e) {
    return {std::nullopt, with_position(e.message, text, e.offset)};
  }
}

}  // namespace tav
