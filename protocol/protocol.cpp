/*
 * Turns client messages from JSON text into ClientMessage and back, refusing what breaks the
 * limits. DecodeClientMessage parses the text into a tree and pulls the fields out through a
 * Reader that keeps the first error, so the result is either a message or one error.
 * DecodeRelayedEvent is a shorter way for "event" messages: JsonScanner walks the text once and
 * calls RelayedEventReader, which checks the fields and writes the content out again without a
 * tree. It gives an empty result, without a reason, for whatever it cannot take.
 * EncodeClientMessage writes the names and fields the full decoder reads.
 */
#include "protocol/protocol.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/utf8.h"

namespace ps::rooms {
namespace {

// Pairs a type with its name in the messages. The table serves both directions,
// DecodeClientMessage searching by name and ClientTypeName by type, so a type left out of it would
// be encoded as "unknown" and refused when decoded.
struct TypeName {
  ClientType type;
  std::string_view name;
};
constexpr std::array<TypeName, 15> kTypeNames{{
    {ClientType::Hello, "hello"},
    {ClientType::SetNick, "set_nick"},
    {ClientType::JoinRandom, "join_random"},
    {ClientType::Create, "create"},
    {ClientType::Join, "join"},
    {ClientType::JoinOrCreate, "join_or_create"},
    {ClientType::Leave, "leave"},
    {ClientType::SetPlayerProps, "set_player_props"},
    {ClientType::SetRoomProps, "set_room_props"},
    {ClientType::Event, "event"},
    {ClientType::Rpc, "rpc"},
    {ClientType::Time, "time"},
    {ClientType::Leaderboard, "leaderboard"},
    {ClientType::Profile, "profile"},
    {ClientType::MatchRecord, "match"},
}};

// Reads fields out of one JSON object, checking their types. After the first failure every further
// read does nothing, so a decoder can make several calls in a row and test failed() once. It holds
// references, so the object and the error must outlive it.
class Reader {
 public:
  Reader(const Json& object, DecodeError& error) : object_(object), error_(error) {}

  bool failed() const { return failed_; }

  // Fails unless the field is absent or a text; absent leaves `out` as it is.
  void Text(const char* key, std::string& out, bool required) {
    if (failed_) return;
    const auto it = object_.find(key);
    if (it == object_.end()) {
      if (required) Fail(errors::kBadMessage, std::string("missing field '") + key + "'");
      return;
    }
    if (!it->is_string()) return Fail(errors::kBadMessage, std::string("field '") + key + "' must be a text");
    out = it->get<std::string>();
  }
  // Leaves `out` untouched when the field is absent or bad, which lets callers put the default
  // there first. A wrong type is reported as kBadMessage, while a whole number outside `min` to
  // `max` (both allowed) gets the caller's `rangeError`.
  void Int(const char* key, std::int64_t& out, bool required, std::int64_t min, std::int64_t max,
           const char* rangeError) {
    if (failed_) return;
    const auto it = object_.find(key);
    if (it == object_.end()) {
      if (required) Fail(errors::kBadMessage, std::string("missing field '") + key + "'");
      return;
    }
    const auto value = WholeNumber(*it);
    if (!value) return Fail(errors::kBadMessage, std::string("field '") + key + "' must be a whole number");
    if (*value < min || *value > max)
      return Fail(rangeError, std::string("field '") + key + "' must be from " + std::to_string(min) + " to " +
                                  std::to_string(max));
    out = *value;
  }
  void Bool(const char* key, bool& out) {
    if (failed_) return;
    const auto it = object_.find(key);
    if (it == object_.end()) return;
    if (!it->is_boolean()) return Fail(errors::kBadMessage, std::string("field '") + key + "' must be true or false");
    out = it->get<bool>();
  }
  // An object field; absent gives an empty object.
  void Object(const char* key, Json& out) {
    if (failed_) return;
    const auto it = object_.find(key);
    if (it == object_.end()) return;
    if (!it->is_object()) return Fail(errors::kBadMessage, std::string("field '") + key + "' must be an object");
    out = *it;
  }
  void Fail(const char* code, std::string message) {
    if (failed_) return;
    failed_ = true;
    error_.code = code;
    error_.message = std::move(message);
  }

 private:
  const Json& object_;
  DecodeError& error_;
  bool failed_ = false;
};

// Keys are measured in bytes, not characters. A value is measured as its compact JSON text, quotes
// and escapes included, so the text "ab" takes 4 bytes and so does null.
void CheckProperties(Reader& reader, const Json& props, const Limits& limits, const char* what) {
  if (reader.failed()) return;
  if (props.size() > static_cast<std::size_t>(limits.maxProperties))
    return reader.Fail(errors::kTooManyProperties,
                       std::string(what) + " may hold at most " + std::to_string(limits.maxProperties) + " properties");
  for (const auto& [key, value] : props.items()) {
    if (key.empty() || key.size() > limits.maxKeyBytes)
      return reader.Fail(errors::kBadProperty,
                         "a property key must be 1 to " + std::to_string(limits.maxKeyBytes) + " bytes");
    if (value.dump().size() > limits.maxValueBytes)
      return reader.Fail(errors::kBadProperty, "the value of '" + key + "' is longer than " +
                                                   std::to_string(limits.maxValueBytes) + " bytes");
  }
}

// Reads the options of a room to be made over the defaults already in `options`. The property
// check comes before nulls are dropped, so null entries count towards the limit too.
void ReadRoomOptions(Reader& reader, const Limits& limits, RoomOptions& options) {
  std::int64_t maxPlayers = options.maxPlayers;
  std::int64_t ttl = options.playerTtlMs;
  reader.Int("max_players", maxPlayers, false, 1, limits.maxPlayers, errors::kBadRoomOptions);
  reader.Int("player_ttl_ms", ttl, false, 0, limits.maxPlayerTtlMs, errors::kBadRoomOptions);
  reader.Bool("listed", options.listed);
  reader.Object("props", options.props);
  CheckProperties(reader, options.props, limits, "a room");
  if (!reader.failed()) {
    // Removing keys means nothing in a new room.
    for (auto it = options.props.begin(); it != options.props.end();) {
      if (it->is_null())
        it = options.props.erase(it);
      else
        ++it;
    }
  }
  options.maxPlayers = static_cast<int>(maxPlayers);
  options.playerTtlMs = static_cast<int>(ttl);
}

void ReadRoomName(Reader& reader, const Json& object, const Limits& limits, std::string& room, bool required) {
  reader.Text("room", room, required);
  if (reader.failed() || (!required && object.find("room") == object.end())) return;
  if (!IsValidRoomName(room, limits.maxRoomNameChars))
    reader.Fail(errors::kBadRoomName,
                "a room name is 1 to " + std::to_string(limits.maxRoomNameChars) + " printable characters");
}

// An absent nickname leaves `nick` unset, while one that is present but empty sets it to an empty
// text, so the two stay distinct. Control characters are dropped by CleanNickname, not refused.
void ReadNick(Reader& reader, const Json& object, const Limits& limits, std::optional<std::string>& nick,
              bool required) {
  std::string raw;
  const bool present = object.find("nick") != object.end();
  reader.Text("nick", raw, required);
  if (reader.failed() || !present) return;
  nick = CleanNickname(raw, limits.maxNickChars);
  if (!nick)
    reader.Fail(errors::kBadNick, "a nickname is at most " + std::to_string(limits.maxNickChars) + " characters");
}

// Writes a string as dump() does without escaping non-ASCII (the parser has already checked its UTF-8).
void AppendEscaped(std::string& out, const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte <= 0x1F) {
          out += "\\u00";
          out.push_back(kHex[byte >> 4U]);
          out.push_back(kHex[byte & 0x0FU]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

// A strict JSON parser (RFC 8259, as the JSON library reads it) handing its values to `Events` as it goes, in
// calls named as the library's SAX interface names them; false at the first error or when `Events` stops it.
// Numbers the library would read another way than exactly (integers beyond 64 bits, floats out of range) stop it.
template <class Events>
class JsonScanner {
 public:
  JsonScanner(std::string_view text, Events& events) : text_(text), events_(events) {}

  // Runs as a loop with `next` as its state and `open_` as its stack, so nesting costs one byte a
  // level and no call depth. A comma sets the state to Key or Value, which is why [1,] fails: the
  // value after the comma is missing. After a closing bracket the state stays AfterValue, as the
  // closed container is itself a finished value of the one around it.
  bool Parse() {
    Next next = Next::Value;
    Space();
    for (;;) {
      if (next == Next::Key) {
        if (!At('"') || !String() || !events_.key(scratch_)) return false;
        Space();
        if (!At(':')) return false;
        ++at_;
        Space();
        next = Next::Value;
        continue;
      }
      if (next == Next::Value) {
        if (!Value(next)) return false;
        continue;
      }
      Space();
      if (open_.empty()) return at_ == text_.size();
      const bool object = open_.back() == '{';
      if (At(',')) {
        ++at_;
        Space();
        next = object ? Next::Key : Next::Value;
      } else if (At(object ? '}' : ']')) {
        ++at_;
        open_.pop_back();
        if (!(object ? events_.end_object() : events_.end_array())) return false;
      } else {
        return false;
      }
    }
  }

 private:
  enum class Next { Value, Key, AfterValue };  // what the text holds next

  // A value, or the opening of an object or array.
  bool Value(Next& next) {
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    next = Next::AfterValue;
    if (c == '{' || c == '[') {
      ++at_;
      const bool object = c == '{';
      if (!(object ? events_.start_object() : events_.start_array())) return false;
      Space();
      // The empty container is dealt with here because Parse, once it expects a key or a value,
      // does not take a closing bracket.
      if (At(object ? '}' : ']')) {
        ++at_;
        return object ? events_.end_object() : events_.end_array();
      }
      open_.push_back(c);
      next = object ? Next::Key : Next::Value;
      return true;
    }
    // `scratch_` is reused: handlers get a reference to text that the next string or key
    // overwrites, so they must copy what they keep.
    if (c == '"') return String() && events_.string(scratch_);
    if (c == '-' || (c >= '0' && c <= '9')) return Number();
    if (Word("true")) return events_.boolean(true);
    if (Word("false")) return events_.boolean(false);
    if (Word("null")) return events_.null();
    return false;
  }

  bool At(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool Digit() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }
  void Space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // Checks the JSON form by hand before converting, as strtod alone would take more than JSON
  // allows. A point or exponent makes the value a float, otherwise a minus makes it signed and the
  // rest is unsigned: 7 arrives as unsigned, -7 as signed and 7.0 as a float.
  bool Number() {
    const std::size_t start = at_;
    const bool negative = At('-');
    if (negative) ++at_;
    // A leading zero stands alone: for 012 the scan stops after the 0, and Parse then fails on the
    // 1.
    if (At('0')) {
      ++at_;
    } else {
      if (!Digit()) return false;
      while (Digit()) ++at_;
    }
    bool whole = true;
    if (At('.')) {
      ++at_;
      if (!Digit()) return false;
      while (Digit()) ++at_;
      whole = false;
    }
    if (At('e') || At('E')) {
      ++at_;
      if (At('+') || At('-')) ++at_;
      if (!Digit()) return false;
      while (Digit()) ++at_;
      whole = false;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    if (!whole) {
      const double value = Float(first, last);
      return std::isfinite(value) && events_.number_float(value);
    }
    if (negative) {
      std::int64_t value = 0;
      const auto [end, error] = std::from_chars(first, last, value);
      return error == std::errc() && end == last && events_.number_integer(value);
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // 18446744073709551615 is the largest that fits; one more makes from_chars report an error,
    // and the parse stops.
    return error == std::errc() && end == last && events_.number_unsigned(value);
  }

  // The float as the JSON library reads it: strtod on a copy, the point spelled as the locale spells it. NaN when
  // strtod stops short.
  static double Float(const char* first, const char* last) {
    // strtod needs a terminating zero, which a piece of `text_` does not have, and under a locale
    // with a decimal comma it would stop at the point, reading 1.5 as 1.
    std::string copy(first, last);
    const char point = *std::localeconv()->decimal_point;
    std::replace(copy.begin(), copy.end(), '.', point);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() ? value : std::nan("");
  }

  // Reads a string into `scratch_`, its escapes undone; false for a control character, a bad escape, a lone
  // surrogate or bytes that are not well-formed UTF-8.
  bool String() {
    ++at_;
    scratch_.clear();
    for (;;) {
      const std::size_t run = at_;
      while (at_ < text_.size()) {
        const auto byte = static_cast<unsigned char>(text_[at_]);
        if (byte == '"' || byte == '\\' || byte < 0x20U || byte >= 0x80U) break;
        ++at_;
      }
      // Plain ASCII is copied a run at a time. What follows looks at the one byte that ended the
      // run: the closing quote, a control character, the start of a longer character or a
      // backslash.
      scratch_.append(text_, run, at_ - run);
      if (at_ >= text_.size()) return false;
      const auto byte = static_cast<unsigned char>(text_[at_]);
      if (byte == '"') {
        ++at_;
        return true;
      }
      if (byte < 0x20U) return false;
      if (byte >= 0x80U) {
        char32_t code = 0;
        const std::size_t length = Utf8SequenceAt(text_, at_, code);
        if (length == 0) return false;
        scratch_.append(text_, at_, length);
        at_ += length;
        continue;
      }
      if (!Escape()) return false;
    }
  }

  bool Escape() {
    if (++at_ >= text_.size()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"': scratch_.push_back('"'); return true;
      case '\\': scratch_.push_back('\\'); return true;
      case '/': scratch_.push_back('/'); return true;
      case 'b': scratch_.push_back('\b'); return true;
      case 'f': scratch_.push_back('\f'); return true;
      case 'n': scratch_.push_back('\n'); return true;
      case 'r': scratch_.push_back('\r'); return true;
      case 't': scratch_.push_back('\t'); return true;
      case 'u': break;
      default: return false;
    }
    char32_t code = 0;
    if (!Hex4(code) || (code >= 0xDC00 && code <= 0xDFFF)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      char32_t low = 0;
      if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10U) + (low - 0xDC00);
    }
    AppendUtf8(code);
    return true;
  }
  // Shifts the digits into `code`, so it must come in as zero.
  bool Hex4(char32_t& code) {
    if (text_.size() - at_ < 4) return false;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return false;
      code = (code << 4U) | static_cast<char32_t>(digit);
    }
    return true;
  }
  // Writes one to four bytes, the first telling the length and the others holding six bits each:
  // 0x20AC becomes E2 82 AC. Escape has already refused lone surrogates, so none is encoded here.
  void AppendUtf8(char32_t code) {
    const auto put = [this](char32_t bits) { scratch_.push_back(static_cast<char>(bits)); };
    if (code < 0x80) {
      put(code);
    } else if (code < 0x800) {
      put(0xC0U | (code >> 6U));
      put(0x80U | (code & 0x3FU));
    } else if (code < 0x10000) {
      put(0xE0U | (code >> 12U));
      put(0x80U | ((code >> 6U) & 0x3FU));
      put(0x80U | (code & 0x3FU));
    } else {
      put(0xF0U | (code >> 18U));
      put(0x80U | ((code >> 12U) & 0x3FU));
      put(0x80U | ((code >> 6U) & 0x3FU));
      put(0x80U | (code & 0x3FU));
    }
  }

  std::string_view text_;
  Events& events_;
  std::size_t at_ = 0;
  std::string open_;     // the open objects and arrays, '{' or '['
  std::string scratch_;  // the string or key just read
};

// The parser's events for one "event" message: its fields checked, its content written out compactly as it goes.
// Any event it cannot take as it stands stops the parse, and the full decoder answers instead.
class RelayedEventReader {
 public:
  explicit RelayedEventReader(RelayedEvent& event) : event_(event) {}

  // Parse can succeed on text that is no usable event, such as a bare number or a message without
  // "code". A bare scalar is ignored because `field_` starts as Other, but it never sets `done_`.
  bool complete() const { return done_ && type_ && code_; }

  bool null() {
    return Scalar([&] { Out() += "null"; });
  }
  bool boolean(bool value) {
    return Scalar([&] { Out() += value ? "true" : "false"; });
  }
  bool number_integer(std::int64_t value) {
    if (Writing()) return WrittenNumber(value);
    if (Ignored()) return true;
    return value >= 0 && Whole(static_cast<std::uint64_t>(value));
  }
  bool number_unsigned(std::uint64_t value) {
    if (Writing()) return WrittenNumber(value);
    return Ignored() || Whole(value);
  }
  // Floats are only relayed; "code": 1.0 and the like go the long way.
  bool number_float(double value) {
    if (!Writing()) return Ignored();
    // The shortest text that reads back the same, written by the function dump() writes floats with.
    std::array<char, 64> buffer{};
    const char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return Written(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())));
  }
  bool string(const std::string& value) {
    if (Writing()) {
      BeforeValue();
      AppendEscaped(Out(), value);
      return true;
    }
    if (Ignored()) return true;
    if (field_ == Field::Type) {
      type_ = true;
      return value == "event";
    }
    if (field_ == Field::To && (value == "others" || value == "all")) {
      event_.toAll = value == "all";
      return true;
    }
    return false;  // a bad "to", or "id" or "code" as a text
  }
  bool start_object() { return Open(true); }
  bool end_object() { return Close(); }
  bool start_array() { return Open(false); }
  bool end_array() { return Close(); }
  // A key inside the content is written out and remembered, one inside a skipped field is passed
  // over, and one at the top level chooses the field that the next value belongs to.
  bool key(const std::string& key) {
    if (Writing()) {
      Frame& frame = frames_.back();
      // Keys must rise strictly for the text to stand as it is. An equal key counts as out of
      // order as well, since one of the twins then has to go.
      if (!frame.first) {
        // The frame's own last key: the members of objects inside it are gone once they closed.
        if (key <= members_.back().key) frame.unordered = true;
        Out().push_back(',');
      }
      frame.first = false;
      // The position is taken after the comma and before the key. Reorder relies on this: a member
      // ends one place before the next one starts.
      members_.push_back({key, Out().size(), 0});
      AppendEscaped(Out(), key);
      Out().push_back(':');
      return true;
    }
    if (Skipping()) return true;
    field_ = key == "t"         ? Field::Type
             : key == "id"      ? Field::Id
             : key == "code"    ? Field::Code
             : key == "content" ? Field::Content
             : key == "to"      ? Field::To
                                : Field::Other;
    if (field_ == Field::Other) return true;
    const auto bit = 1U << static_cast<unsigned>(field_);
    if ((seen_ & bit) != 0) return false;  // the tree keeps the last of twins; the long way does that
    seen_ |= bit;
    return true;
  }

 private:
  enum class Field { Type, Id, Code, Content, To, Other };
  struct Frame {
    bool object = false;
    bool first = true;
    bool unordered = false;   // a key out of order or repeated: a tree would sort or merge the members
    std::size_t start = 0;    // where its first member begins in the text
    std::size_t members = 0;  // its first entry in `members_`
  };
  // A member of an open object: its text runs from `at` (its key) to `end` (set when the object is reordered).
  struct Member {
    std::string key;
    std::size_t at = 0;
    std::size_t end = 0;
  };

  std::string& Out() { return event_.contentText; }
  // True inside the content, and for the value straight after its key. `field_` is still Content
  // when that value is over, so without `contentDone_` the next top-level key would be written
  // too: after "content":1 the key "to" would land in the content.
  bool Writing() const { return !frames_.empty() || (depth_ == 1 && field_ == Field::Content && !contentDone_); }
  bool Skipping() const { return depth_ > 1; }

  // Inside a field the rooms do not read.
  bool Ignored() const { return Skipping() || field_ == Field::Other; }

  // A top-level field that is a whole number: "id" or "code".
  bool Whole(std::uint64_t value) {
    if (field_ == Field::Id) {
      if (value > static_cast<std::uint64_t>(INT64_MAX)) return false;
      event_.id = static_cast<std::int64_t>(value);
      return true;
    }
    if (field_ == Field::Code) {
      if (value > 255) return false;
      event_.code = static_cast<int>(value);
      code_ = true;
      return true;
    }
    return false;  // "t" or "to" as a number: the long way says what is wrong
  }
  template <class Write>
  bool Scalar(Write write) {
    if (Writing()) {
      BeforeValue();
      write();
      return true;
    }
    return Ignored();
  }
  bool Written(std::string_view text) {
    BeforeValue();
    Out() += text;
    return true;
  }
  template <class Number>
  bool WrittenNumber(Number value) {
    std::array<char, 24> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return Written(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())));
  }
  // A comma between array items; a value straight under "content" ends it.
  void BeforeValue() {
    // Must run before a value's text is written. Objects get their commas from key(), so only
    // arrays are given one here: in [1,2] it is added when the 2 arrives, as `first` is then
    // false.
    if (frames_.empty()) {
      contentDone_ = true;
      return;
    }
    Frame& frame = frames_.back();
    if (!frame.object) {
      if (!frame.first) Out().push_back(',');
      frame.first = false;
    }
  }
  // The first bracket must open the message object. Inside the content a container is written and
  // gets a frame; elsewhere it is only counted in `depth_`. Containers of the content leave
  // `depth_` alone, so it is still 1 when the content is over.
  bool Open(bool object) {
    if (depth_ == 0) {
      if (!object) return false;
      depth_ = 1;
      return true;
    }
    if (Writing()) {
      BeforeValue();
      Out().push_back(object ? '{' : '[');
      // BeforeValue had to come first, as it looks at the frame around this one. The size is taken
      // after the bracket, so `start` points at the first member.
      frames_.push_back({object, true, false, Out().size(), members_.size()});
      return true;
    }
    if (depth_ == 1 && field_ != Field::Other) return false;
    ++depth_;
    return true;
  }
  // Reordering has to come before the closing bracket is written, since the last member is taken
  // to reach to the end of the text. Cutting `members_` back afterwards makes its last entry the
  // latest key of the nearest object still open, as key() expects. Inner objects close first, so
  // they are already in order when an outer one moves them as part of a member.
  bool Close() {
    if (!frames_.empty()) {
      const Frame& frame = frames_.back();
      if (frame.unordered) Reorder(frame);
      members_.resize(frame.members);
      Out().push_back(frame.object ? '}' : ']');
      frames_.pop_back();
      return true;
    }
    if (--depth_ == 0) done_ = true;
    return true;
  }

  // Rewrites the members of the object `frame` in key order, the last of twins kept, as a tree holds them.
  void Reorder(const Frame& frame) {
    // For "b":1,"a":2,"b":3 the members start at 0, 6 and 12 from `start` and end at 5, 11 and 17.
    // Sorted they are a, b, b; the b from 0 is skipped for the later one, and the text becomes
    // "a":2,"b":3. The ends have to be set before sorting, while each member still stands next to
    // the one that follows it in the text.
    std::string& out = Out();
    const auto first = members_.begin() + static_cast<std::ptrdiff_t>(frame.members);
    for (auto it = first; it != members_.end(); ++it)
      it->end = it + 1 != members_.end() ? (it + 1)->at - 1 : out.size();
    // Twins stay in the order they came (their places in the text differ), so the last is the one kept.
    std::sort(first, members_.end(),
              [](const Member& a, const Member& b) { return a.key != b.key ? a.key < b.key : a.at < b.at; });
    std::string sorted;
    sorted.reserve(out.size() - frame.start);
    for (auto it = first; it != members_.end(); ++it) {
      if (it + 1 != members_.end() && (it + 1)->key == it->key) continue;  // a later twin replaces it
      if (!sorted.empty()) sorted.push_back(',');
      sorted.append(out, it->at, it->end - it->at);
    }
    out.replace(frame.start, std::string::npos, sorted);
  }

  RelayedEvent& event_;
  std::vector<Frame> frames_;    // the content's open objects and arrays
  std::vector<Member> members_;  // the members of the open objects, outermost first
  int depth_ = 0;                // 1 inside the message; more inside a skipped field
  Field field_ = Field::Other;
  unsigned seen_ = 0;
  bool contentDone_ = false;
  bool type_ = false;
  bool code_ = false;
  bool done_ = false;
};

}  // namespace

// Gives an empty result for anything but a complete "event" within the size limit that needs no
// closer look. DecodeClientMessage, run on the same text, tells whether it is wrong and why.
std::optional<RelayedEvent> DecodeRelayedEvent(std::string_view text, const Limits& limits) {
  if (text.size() > limits.maxMessageBytes) return std::nullopt;
  RelayedEvent event;
  // A first guess at the size; the content can come out longer, as 1e5 is written as 100000.0.
  event.contentText.reserve(text.size());
  RelayedEventReader reader(event);
  if (!JsonScanner(text, reader).Parse() || !reader.complete()) return std::nullopt;
  // Written content is never empty, as even an empty text has its quotes, so this means the field
  // was absent.
  if (event.contentText.empty()) event.contentText = "null";
  return event;
}

std::string_view ClientTypeName(ClientType type) {
  for (const auto& entry : kTypeNames)
    if (entry.type == type) return entry.name;
  return "unknown";
}

std::optional<std::int64_t> WholeNumber(const Json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      return std::nullopt;
    return value.get<std::int64_t>();
  }
  if (value.is_number_float()) {
    // The range is tested before the cast, as casting a double that does not fit is undefined; NaN
    // fails the comparisons as well. 9.0e15 lies just below 2^53 = 9007199254740992, up to which a
    // double holds whole numbers exactly. Casting there and back shows a fraction: 2.5 comes back
    // as 2 and is refused.
    const double d = value.get<double>();
    // Whole floats such as 2.0 come from languages without an integer type.
    if (d >= -9.0e15 && d <= 9.0e15 && static_cast<double>(static_cast<std::int64_t>(d)) == d)
      return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

// This and the two functions below give the same empty result for a missing key, a wrong type and
// a value that is not an object, so a caller cannot tell these apart. Unlike Reader, they record
// no error.
std::optional<std::int64_t> IntField(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  return WholeNumber(*it);
}

std::optional<std::string> TextField(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<bool> BoolField(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// Copies the text without its control characters, which do not count: with `maxChars` 3, "ab", a
// control character and "c" give "abc". Ill-formed UTF-8 or one character too many gives no value,
// while a text of nothing but control characters gives an empty one. Characters are code points,
// not bytes.
std::optional<std::string> CleanNickname(std::string_view nick, int maxChars) {
  std::string out;
  out.reserve(nick.size());
  int count = 0;
  for (std::size_t i = 0; i < nick.size();) {
    char32_t cp = 0;
    const std::size_t length = Utf8SequenceAt(nick, i, cp);
    if (length == 0) return std::nullopt;
    const std::size_t start = i;
    i += length;
    if (IsControlCharacter(cp)) continue;
    if (++count > maxChars) return std::nullopt;
    out.append(nick.substr(start, length));
  }
  return out;
}

bool IsValidRoomName(std::string_view name, int maxChars) { return IsPrintableText(name, maxChars); }

// Goes by size, JSON form, id and type, then the fields of that type, and the first failure
// decides the error. Parts of `message` may be filled in even after a failure, but it is then
// thrown away at the end.
DecodeResult DecodeClientMessage(std::string_view text, const Limits& limits) {
  DecodeError error;
  if (text.size() > limits.maxMessageBytes) {
    error.code = errors::kTooLarge;
    error.message = "a message is at most " + std::to_string(limits.maxMessageBytes) + " bytes";
    return error;
  }
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    error.code = errors::kBadJson;
    error.message = "the message is not valid JSON";
    return error;
  }
  if (!root.is_object()) {
    error.message = "a message is a JSON object";
    return error;
  }
  Reader reader(root, error);
  std::int64_t id = 0;
  // Read before the type, so that errors from here on can carry the id; an absent or bad one
  // leaves 0.
  reader.Int("id", id, false, 0, INT64_MAX, errors::kBadMessage);
  error.id = id;
  std::string typeName;
  reader.Text("t", typeName, true);
  if (reader.failed()) return error;
  error.type = typeName;

  ClientMessage message;
  message.id = id;
  bool known = false;
  for (const auto& entry : kTypeNames) {
    if (entry.name == typeName) {
      message.type = entry.type;
      known = true;
    }
  }
  if (!known) {
    error.code = errors::kUnknownType;
    error.message = "unknown message type '" + typeName.substr(0, 40) + "'";
    return error;
  }

  switch (message.type) {
    case ClientType::Hello: {
      std::int64_t protocol = 0;
      reader.Int("v", protocol, true, 0, INT32_MAX, errors::kBadMessage);
      message.protocol = static_cast<int>(protocol);
      reader.Text("game", message.game, true);
      if (!reader.failed() && !IsValidRoomName(message.game, limits.maxVersionChars))
        reader.Fail(errors::kBadVersion,
                    "the game version is 1 to " + std::to_string(limits.maxVersionChars) + " printable characters");
      ReadNick(reader, root, limits, message.nick, false);
      reader.Text("user", message.user, false);
      reader.Text("secret", message.secret, false);
      if (!reader.failed() && (message.user.size() > 64 || message.secret.size() > 64))
        reader.Fail(errors::kBadMessage, "a user identity or secret is at most 64 characters");
      break;
    }
    case ClientType::SetNick: ReadNick(reader, root, limits, message.nick, true); break;
    case ClientType::JoinRandom: {
      // 0 stands for an absent field and cannot be sent, since 1 is the smallest allowed. With
      // "create" the same "max_players" is read again by ReadRoomOptions, as the seats of the room
      // to be made.
      std::int64_t seats = 0;
      reader.Int("max_players", seats, false, 1, limits.maxPlayers, errors::kBadRoomOptions);
      message.randomMaxPlayers = static_cast<int>(seats);
      reader.Bool("create", message.randomCreate);
      ReadRoomName(reader, root, limits, message.room, false);
      if (message.randomCreate) ReadRoomOptions(reader, limits, message.options);
      break;
    }
    case ClientType::Create:
      ReadRoomName(reader, root, limits, message.room, false);
      ReadRoomOptions(reader, limits, message.options);
      break;
    case ClientType::Join: ReadRoomName(reader, root, limits, message.room, true); break;
    case ClientType::JoinOrCreate:
      ReadRoomName(reader, root, limits, message.room, true);
      ReadRoomOptions(reader, limits, message.options);
      break;
    case ClientType::Leave: reader.Bool("inactive", message.inactive); break;
    case ClientType::SetPlayerProps:
    case ClientType::SetRoomProps: {
      // Object() lets an absent field pass, so its presence is tested here. Unlike in a new room,
      // null values stay in the change.
      if (root.find("props") == root.end()) reader.Fail(errors::kBadMessage, "missing field 'props'");
      reader.Object("props", message.props);
      CheckProperties(reader, message.props, limits, "a change");
      break;
    }
    case ClientType::Event: {
      std::int64_t code = 0;
      reader.Int("code", code, true, 0, 255, errors::kBadEvent);
      message.code = static_cast<int>(code);
      // Moved, not copied: the tree is not read again.
      if (const auto it = root.find("content"); it != root.end()) message.content = std::move(*it);
      std::string to = "others";
      reader.Text("to", to, false);
      if (!reader.failed() && to != "others" && to != "all")
        reader.Fail(errors::kBadEvent, "field 'to' is \"others\" or \"all\"");
      message.toAll = to == "all";
      break;
    }
    case ClientType::Rpc: {
      reader.Int("view", message.view, true, 1, INT32_MAX, errors::kBadCall);
      reader.Text("method", message.method, true);
      if (!reader.failed()) {
        bool ok = !message.method.empty() && message.method.size() <= static_cast<std::size_t>(limits.maxMethodChars);
        for (const char c : message.method) {
          // Tested by ASCII ranges, so the locale has no say and the bytes of longer characters
          // fail.
          const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
          ok = ok && word;
        }
        if (!ok)
          reader.Fail(errors::kBadCall,
                      "a method name is 1 to " + std::to_string(limits.maxMethodChars) + " letters, digits or '_'");
      }
      if (const auto it = root.find("args"); !reader.failed() && it != root.end()) {
        if (!it->is_array())
          reader.Fail(errors::kBadMessage, "field 'args' must be an array");
        else
          message.args = *it;
      }
      break;
    }
    case ClientType::Time:
      // Within 2^53 = 9007199254740992 either way a double holds whole numbers exactly. A value
      // written as a float, such as 5.0, gets through WholeNumber only up to 9.0e15.
      reader.Int("c", message.clientTime, true, -(std::int64_t{1} << 53), std::int64_t{1} << 53, errors::kBadMessage);
      break;
    case ClientType::Leaderboard: break;
    case ClientType::Profile:
      reader.Text("user", message.user, false);
      if (!reader.failed() && message.user.size() > 64)
        reader.Fail(errors::kBadMessage, "a user identity is at most 64 characters");
      break;
    case ClientType::MatchRecord:
      reader.Text("match", message.matchId, true);
      if (!reader.failed() && (message.matchId.empty() || message.matchId.size() > 64))
        reader.Fail(errors::kBadMessage, "a match id is 1 to 64 characters");
      break;
  }
  if (reader.failed()) return error;
  return message;
}

// Leaves out some fields whose absence the decoder reads as the same value, such as an id of 0, or
// an empty room name, which would be refused if it were sent. No limits are applied here; they are
// checked on decoding.
std::string EncodeClientMessage(const ClientMessage& m) {
  Json j = Json::object();
  j["t"] = ClientTypeName(m.type);
  if (m.id != 0) j["id"] = m.id;
  const auto options = [&] {
    j["max_players"] = m.options.maxPlayers;
    j["player_ttl_ms"] = m.options.playerTtlMs;
    j["listed"] = m.options.listed;
    if (!m.options.props.empty()) j["props"] = m.options.props;
  };
  switch (m.type) {
    case ClientType::Hello:
      j["v"] = m.protocol;
      j["game"] = m.game;
      if (m.nick) j["nick"] = *m.nick;
      if (!m.user.empty()) j["user"] = m.user;
      if (!m.secret.empty()) j["secret"] = m.secret;
      break;
    case ClientType::SetNick: j["nick"] = m.nick.value_or(""); break;
    case ClientType::JoinRandom:
      if (m.randomCreate) {
        j["create"] = true;
        options();  // the seats of the room made are those asked of the room joined
      }
      // Has to follow options(), whose "max_players" it replaces: with 8 in the options and 4
      // here, 4 is sent. At 0 nothing is replaced.
      if (m.randomMaxPlayers > 0) j["max_players"] = m.randomMaxPlayers;
      if (!m.room.empty()) j["room"] = m.room;
      break;
    case ClientType::Create:
      if (!m.room.empty()) j["room"] = m.room;
      options();
      break;
    case ClientType::Join: j["room"] = m.room; break;
    case ClientType::JoinOrCreate:
      j["room"] = m.room;
      options();
      break;
    case ClientType::Leave: j["inactive"] = m.inactive; break;
    case ClientType::SetPlayerProps:
    // The decoder insists on an object under "props", so anything else is sent as an empty one.
    case ClientType::SetRoomProps: j["props"] = m.props.is_object() ? m.props : Json::object(); break;
    case ClientType::Event:
      j["code"] = m.code;
      j["content"] = m.content;
      j["to"] = m.toAll ? "all" : "others";
      break;
    case ClientType::Rpc:
      j["view"] = m.view;
      j["method"] = m.method;
      j["args"] = m.args;
      break;
    case ClientType::Time: j["c"] = m.clientTime; break;
    case ClientType::Leaderboard: break;
    case ClientType::Profile:
      if (!m.user.empty()) j["user"] = m.user;
      break;
    case ClientType::MatchRecord: j["match"] = m.matchId; break;
  }
  // Compact, on one line. With `replace`, ill-formed UTF-8 becomes the replacement character
  // U+FFFD, where the default handler would throw.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace ps::rooms
