// The codec's text rules: nicknames, room names, whole numbers, a client message's round trip, and events read
// for relaying only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "protocol/protocol.h"

namespace ps::rooms {
namespace {

// The relaying decoder agrees with the full one on every event it takes, and leaves the rest to it.
TEST(Protocol, ARelayedEventReadsAsTheFullDecoderReadsIt) {
  // Some entries are picked by index further down, so a new case belongs at the end or those
  // indices must move with it.
  const std::vector<std::string> taken = {
      R"({"t":"event","code":1,"content":{"move":[4,6],"ts":123.456,"turn":7}})",
      R"({"content":{"a":{"b":{"c":[[],{},[null,true,false]]}}},"code":255,"t":"event","to":"all","id":9})",
      R"( { "t" : "event" , "code" : 0 , "content" : [ 1 , -2 , 3.5e2 , -0.0 , 18446744073709551615 ] } )",
      R"({"t":"event","code":3,"content":"é ☃ \u00e9 \ud83d\ude00 \" \\ \/ \b\f\n\r\t \u0001\u001f\u007f"})",
      R"({"t":"event","code":3,"content":{"":1,"A":2,"a":3,"aa":4,"b":5,"é":6}})",
      R"({"t":"event","code":4,"extra":{"x":[1,{"y":2}]},"more":1.5,"to":"others"})",
      R"({"t":"event","code":5,"content":null})",
      R"({"t":"event","code":6,"content":-9223372036854775808})",
      // Members out of order or repeated: sorted, the last of twins kept, at every depth.
      R"({"t":"event","code":1,"content":{"turn":7,"move":[4,6],"ts":123.4}})",
      R"({"t":"event","code":1,"content":{"b":1,"a":2}})",
      R"({"t":"event","code":1,"content":{"a":1,"a":2}})",
      R"({"t":"event","code":1,"content":{"a":{"y":1,"x":2},"a":[3],"b":{"d":{"f":1,"e":2},"c":0}}})",
      R"({"t":"event","code":1,"content":{"a":[1],"b":0,"a":{"z":0,"y":[{"q":1,"p":2}]}}})",
      R"({"t":"event","code":1,"content":[{"b":1,"a":2},{"c":3},{"e":{"g":1,"f":2},"d":4}]})",
      R"({"t":"event","code":1,"content":{"z":1,"\u00e9":2,"\"":3,"a\n":4,"a":5,"\u0001":6,"":7}})",
      R"({"t":"event","code":1,"content":{"k":1,"j":2,"k":3,"j":4,"i":5}})",
  };
  for (const auto& text : taken) {
    const auto relayed = DecodeRelayedEvent(text);
    ASSERT_TRUE(relayed) << text;
    // std::get throws if the full decoder refused the text, which fails the test: nothing may be
    // taken here that the full decoder rejects.
    const auto full = std::get<ClientMessage>(DecodeClientMessage(text));
    // The relayed text must equal, byte for byte, what parsing and dumping would give: no spaces,
    // members sorted, characters beyond ASCII written as they are. With the replace handler, dump
    // does not throw on bad UTF-8.
    EXPECT_EQ(relayed->contentText, full.content.dump(-1, ' ', false, Json::error_handler_t::replace)) << text;
    EXPECT_EQ(relayed->code, full.code) << text;
    EXPECT_EQ(relayed->id, full.id) << text;
    EXPECT_EQ(relayed->toAll, full.toAll) << text;
  }
  // Literal results as well, so that a change shared by both decoders would still be noticed.
  EXPECT_EQ(DecodeRelayedEvent(taken[0])->contentText, R"({"move":[4,6],"ts":123.456,"turn":7})");
  // Numbers are rewritten, not copied: 3.5e2 becomes 350.0. The sign of -0.0 and the largest
  // unsigned 64-bit integer must survive.
  EXPECT_EQ(DecodeRelayedEvent(taken[2])->contentText, "[1,-2,350.0,-0.0,18446744073709551615]");
  EXPECT_EQ(DecodeRelayedEvent(taken[8])->contentText, R"({"move":[4,6],"ts":123.4,"turn":7})");
  // The first "a" with its [1] is dropped for the later one, whose own members are sorted too: "y"
  // before "z", and "p" before "q" inside the array.
  EXPECT_EQ(DecodeRelayedEvent(taken[12])->contentText, R"({"a":{"y":[{"p":2,"q":1}],"z":0},"b":0})");
  EXPECT_EQ(DecodeRelayedEvent(taken[15])->contentText, R"({"i":5,"j":4,"k":3})");

  // Being left is not a verdict on the message, since some of these are valid JSON that is merely
  // unusual. The test asserts only that the relaying decoder gives no result, not what the full
  // one makes of them.
  const std::vector<std::string> left = {
      R"({"t":"event","code":1,"content":1,"content":2})",
      R"({"t":"event","code":1.0})",
      R"({"t":"event","code":256})",
      R"({"t":"event","code":-1})",
      R"({"t":"event","code":"1"})",
      R"({"t":"event"})",
      R"({"code":1})",
      R"({"t":"rpc","code":1})",
      R"({"t":"event","code":1,"to":"everyone"})",
      R"({"t":"event","code":1,"id":-5})",
      R"({"t":"event","code":1,"id":2.0})",
      R"({"t":["event"],"code":1})",
      R"([{"t":"event","code":1}])",
      R"({"t":"event","code":1,"content":[1,2})",
      R"({"t":"event","code":1} x)",
      R"({"t":"event","code":1,"content":1E400})",
      R"({"t":"event","code":1,"content":18446744073709551616})",  // the full decoder makes it a float
      // Not JSON.
      R"({"t":"event","code":01})",
      R"({"t":"event","code":1,"content":[1,]})",
      R"({"t":"event","code":1,})",
      R"({"t":"event","code":1,"content":{"a" 1}})",
      R"({"t":"event","code":1,"content":{1:2}})",
      R"({"t":"event","code":1,"content":"abc})",
      R"({"t":"event","code":1,"content":"\q"})",
      R"({"t":"event","code":1,"content":"\ud800"})",
      R"({"t":"event","code":1,"content":"\udc00\ud800"})",
      R"({"t":"event","code":1,"content":"\u12g4"})",
      "{\"t\":\"event\",\"code\":1,\"content\":\"\x01\"}",
      "{\"t\":\"event\",\"code\":1,\"content\":\"\xC0\xAF\"}",
      "{\"t\":\"event\",\"code\":1,\"content\":\"\xED\xA0\x80\"}",
      R"({"t":"event","code":1,"content":nul})",
      R"({"t":"event","code":1,"content":-})",
      R"({"t":"event","code":1,"content":1.})",
      R"({"t":"event","code":1,"content":.5})",
      R"({"t":"event","code":1,"content":1e})",
      R"({"t":"event","code":1,"content":+1})",
      R"({"t":"event","code":1,"content":0x1})",
      R"({"t":"event","code":1 /* */})",
  };
  for (const auto& text : left) EXPECT_FALSE(DecodeRelayedEvent(text)) << text;
  Limits small;
  // The event below is well formed but 34 bytes long, so the limit alone is what refuses it.
  small.maxMessageBytes = 20;
  EXPECT_FALSE(DecodeRelayedEvent(R"({"t":"event","code":1,"content":0})", small));
}

// Random events and damaged copies of them: whatever the relaying decoder takes, the full decoder reads the same
// way, and it takes every well-formed event that has nothing unusual.
TEST(Protocol, TheRelayedEventDecoderAgreesWithTheFullOneOnRandomText) {
  // A fixed seed repeats the same texts on each run of one build. Another standard library may
  // still produce others, because std::shuffle may draw its numbers differently.
  std::mt19937 random(20270103);
  // Gives 0 to n - 1. n must not be 0, as that would divide by zero.
  const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::vector<std::string> keys = {R"("")",       R"("a")", R"("b")",   R"("ab")",  R"("turn")",
                                         R"("\u00e9")", R"("é")", R"("\"")",  R"("a\n")", R"("\ud83d\ude00")",
                                         R"("\u0001")", R"("A")", R"("a\/b")"};
  // Among these are the limits of signed and unsigned 64-bit integers and the smallest and largest
  // doubles, where reading or rewriting a number is most likely to differ between the decoders.
  const std::vector<std::string> scalars = {"0",
                                            "-0",
                                            "7",
                                            "-12",
                                            "255",
                                            "9223372036854775807",
                                            "-9223372036854775808",
                                            "18446744073709551615",
                                            "0.5",
                                            "-0.0",
                                            "123.456",
                                            "1e5",
                                            "1E+2",
                                            "-2.5e-3",
                                            "0.1",
                                            "1e308",
                                            "5e-324",
                                            "2.2250738585072014e-308",
                                            "1.7976931348623157e308",
                                            "123456789012345678e-7",
                                            "true",
                                            "false",
                                            "null",
                                            R"("")",
                                            R"("x")",
                                            R"("é ☃ \u00e9")",
                                            R"("\" \\ \/ \b\f\n\r\t")",
                                            R"("\u0000\u001f\u007f")",
                                            R"("\ud83d\ude00")",
                                            R"("\uD83D\uDE00")"};
  // The empty string is listed three times so that three gaps in eight add no space.
  const std::vector<std::string> spaces = {"", "", "", " ", "\n", "\t", "\r", "  "};
  // A std::function because the lambda calls itself, which a plain auto variable would not allow.
  // It holds references to the tables and the generator above, so it must not outlive them.
  const std::function<std::string(int)> value = [&](int depth) -> std::string {
    const std::string gap = spaces[pick(spaces.size())];
    // Half of the values are scalars, a quarter objects and a quarter arrays. Below depth 2 only
    // scalars are made, so a value started at depth 0 nests at most three containers and the
    // recursion ends.
    const std::size_t kind = depth > 2 ? 0 : pick(4);
    if (kind == 0 || kind == 1) {
      if (pick(3) == 0) {  // a float of any size, written the long way
        char text[40];
        // A 32-bit draw divided by 2^32 lies in [0, 1) and is scaled by 2^-100 up to 2^99.
        // Seventeen significant digits identify a double exactly, and the text fits easily in 40
        // characters.
        std::snprintf(text, sizeof text, "%.17g",
                      std::ldexp(static_cast<double>(random()) / 4294967296.0, static_cast<int>(pick(200)) - 100));
        return text;
      }
      return scalars[pick(scalars.size())];
    }
    const bool object = kind == 2;
    std::string text = object ? "{" : "[";
    // Zero to three members, so empty containers occur, and since keys are drawn independently,
    // repeated ones do too.
    const std::size_t count = pick(4);
    for (std::size_t i = 0; i < count; ++i) {
      if (i != 0) text += "," + gap;
      if (object) text += keys[pick(keys.size())] + gap + ":" + gap;
      text += value(depth + 1);
    }
    // The gap before the closing bracket also puts white space inside empty containers, such as "[
    // ]".
    return text + gap + (object ? "}" : "]");
  };
  // JSON punctuation, digits, hex and escape letters, then a control byte, DEL and pieces of
  // UTF-8. The hex escapes stand last because each would swallow any hex digit written after it.
  const std::string damage = "{}[],:\"\\ u0123456789abcdefE.+-/\x01\x7f\xc3\xa9\xed\xa0\x80\xff";
  int taken = 0;
  for (int round = 0; round < 4000; ++round) {
    // The type and a code in range are always present, which an undamaged event needs in order to
    // be taken. Content, id, receiver and an unknown member come and go.
    std::vector<std::string> fields = {R"("t":"event")", R"("code":)" + std::to_string(pick(256))};
    if (pick(4) != 0) fields.push_back(R"("content":)" + value(0));
    if (pick(3) == 0) fields.push_back(R"("id":)" + std::to_string(random()));
    if (pick(3) == 0) fields.push_back(pick(2) == 0 ? R"("to":"all")" : R"("to":"others")");
    if (pick(3) == 0) fields.push_back(R"("extra":)" + value(1));
    // The decoder may not count on the type or the code coming first.
    std::shuffle(fields.begin(), fields.end(), random);
    std::string text = "{";
    for (std::size_t i = 0; i < fields.size(); ++i) text += (i != 0 ? "," : "") + fields[i];
    text += "}";
    // Odd rounds are damaged, which leaves 2000 intact events out of 4000.
    const bool damaged = round % 2 == 1;
    if (damaged) {
      // One to three edits. The shortest event has 22 characters, so erasing cannot empty the text
      // and pick never gets 0.
      for (std::size_t edits = 1 + pick(3); edits > 0; --edits) {
        const std::size_t at = pick(text.size());
        const char c = damage[pick(damage.size())];
        // Erasing, inserting and overwriting are equally likely: 1/3, then half of the remaining
        // 2/3 each. An edit can leave the event valid, for instance by changing one digit into
        // another.
        if (pick(3) == 0)
          text.erase(at, 1);
        else if (pick(2) == 0)
          text.insert(at, 1, c);
        else
          text[at] = c;
      }
    }
    const auto relayed = DecodeRelayedEvent(text);
    const DecodeResult decoded = DecodeClientMessage(text);
    // Points into `decoded`, or is null when decoding failed, so `decoded` has to stay a named
    // local while `full` is used.
    const auto* full = std::get_if<ClientMessage>(&decoded);
    if (!damaged) {
      EXPECT_TRUE(relayed) << text;
    }
    // Leaving a damaged text is always allowed. What counts is that a text which is taken means
    // the same to both decoders.
    if (!relayed) continue;
    ++taken;
    // Ends the test when the full decoder refuses the text or reads another type, before the null
    // pointer could be followed below.
    ASSERT_TRUE(full != nullptr && full->type == ClientType::Event) << text;
    EXPECT_EQ(relayed->contentText, full->content.dump(-1, ' ', false, Json::error_handler_t::replace)) << text;
    EXPECT_EQ(relayed->code, full->code) << text;
    EXPECT_EQ(relayed->id, full->id) << text;
    EXPECT_EQ(relayed->toAll, full->toAll) << text;
  }
  // Guards against a test that passes because nothing was compared. The intact rounds account for
  // 2000, so at least one damaged text must have been taken as well.
  EXPECT_GT(taken, 2000);
}

TEST(Protocol, NicknamesAndRoomNames) {
  struct Case {
    std::string text;
    // An empty string differs from no value: the text was accepted, but nothing remained after
    // control characters were dropped.
    std::optional<std::string> nick;  // empty: refused
    bool roomName;
  };
  // Nicknames are repaired where room names are refused: a tab and a DEL vanish from "a\tb\x7F",
  // but the same text is no room name. Broken UTF-8 is refused for both. The 33 letters exceed the
  // nickname limit of 32 but not the room limit of 64.
  const std::vector<Case> cases = {
      {"Guest123", "Guest123", true},
      {"a\tb\x7F", "ab", false},
      {std::string(32, 'x'), std::string(32, 'x'), true},
      {std::string(33, 'x'), std::nullopt, true},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", true},  // code points, not bytes
      {"\xC3", std::nullopt, false},                     // cut UTF-8
      {"\xC0\xAF", std::nullopt, false},                 // overlong
      {"\xED\xA0\x80", std::nullopt, false},             // a surrogate
      {"", "", false},
      {"\xC2\x85", "", false},  // a C1 control
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanNickname(c.text, 32), c.nick) << c.text;
    EXPECT_EQ(IsValidRoomName(c.text, 64), c.roomName) << c.text;
  }
  EXPECT_FALSE(IsValidRoomName(std::string(65, 'r'), 64));
}

TEST(Protocol, WholeNumbers) {
  EXPECT_EQ(WholeNumber(Json(3)), 3);
  EXPECT_EQ(WholeNumber(Json(2.0)), 2);  // from languages without integers
  EXPECT_EQ(WholeNumber(Json(2.5)), std::nullopt);
  EXPECT_EQ(WholeNumber(Json("3")), std::nullopt);
  // The largest unsigned 64-bit value is beyond the signed range and must give no value, not wrap
  // round to -1.
  EXPECT_EQ(WholeNumber(Json(18446744073709551615ULL)), std::nullopt);
  // Whole, but far beyond any 64-bit integer. It has to be refused before a conversion, which
  // would be undefined behaviour.
  EXPECT_EQ(WholeNumber(Json(1e300)), std::nullopt);
}

TEST(Protocol, ClientMessagesRoundTrip) {
  ClientMessage create;
  create.type = ClientType::JoinOrCreate;
  create.room = "PrivateRoom123";
  // Filled by position: seats, time to live in milliseconds, listed, properties. Listed is false
  // here because a join that may create sends true by default, so a lost flag would show.
  create.options = {2, 5000, false, Json{{"a", 1}}};
  create.id = 9;
  const auto decoded = DecodeClientMessage(EncodeClientMessage(create));
  ASSERT_TRUE(std::holds_alternative<ClientMessage>(decoded));
  const auto& m = std::get<ClientMessage>(decoded);
  EXPECT_EQ(m.type, ClientType::JoinOrCreate);
  EXPECT_EQ(m.room, "PrivateRoom123");
  EXPECT_EQ(m.options.maxPlayers, 2);
  EXPECT_EQ(m.options.playerTtlMs, 5000);
  EXPECT_FALSE(m.options.listed);
  EXPECT_EQ(m.options.props, Json({{"a", 1}}));
  EXPECT_EQ(m.id, 9);
}

TEST(Protocol, ARandomJoinCarriesItsSeatsOnlyWhenItAsksForThemAndRoomOptionsOnlyWhenItMayCreate) {
  ClientMessage join;
  join.type = ClientType::JoinRandom;
  // The encoded text is parsed before comparing, so member order does not matter, while any extra
  // member still fails the test.
  EXPECT_EQ(Json::parse(EncodeClientMessage(join)), Json({{"t", "join_random"}}));
  join.randomMaxPlayers = 2;
  EXPECT_EQ(Json::parse(EncodeClientMessage(join)), Json({{"t", "join_random"}, {"max_players", 2}}));
  // Seats are set both as the filter and in the room options, yet the message carries a single
  // max_players.
  join.randomCreate = true;
  join.options.maxPlayers = 2;
  join.options.playerTtlMs = 5000;
  EXPECT_EQ(
      Json::parse(EncodeClientMessage(join)),
      Json({{"t", "join_random"}, {"max_players", 2}, {"create", true}, {"player_ttl_ms", 5000}, {"listed", true}}));
  struct Case {
    std::string text;
    int seats;          // decoded filter; ignored when refused
    std::string error;  // empty: accepted
    bool create = false;
    int ttl = 0;  // of the room to create
  };
  // A seat count must lie in 1 to 8 when it is sent; 0 in the decoded message means that none was.
  // A value of the wrong type is a bad_message, one out of range is bad_room_options.
  const std::vector<Case> cases = {
      {R"({"t":"join_random"})", 0, ""},
      {R"({"t":"join_random","max_players":2})", 2, ""},
      {R"({"t":"join_random","max_players":8})", 8, ""},
      {R"({"t":"join_random","max_players":0})", 0, "bad_room_options"},
      {R"({"t":"join_random","max_players":9})", 0, "bad_room_options"},
      {R"({"t":"join_random","max_players":"2"})", 0, "bad_message"},
      // Room options count only for a join that may create; before "create" they were ignored.
      {R"({"t":"join_random","max_players":2,"player_ttl_ms":-1})", 2, ""},
      {R"({"t":"join_random","max_players":2,"create":true,"player_ttl_ms":5000})", 2, "", true, 5000},
      {R"({"t":"join_random","max_players":2,"create":true,"player_ttl_ms":-1})", 0, "bad_room_options"},
      {R"({"t":"join_random","create":"yes"})", 0, "bad_message"},
  };
  for (const Case& c : cases) {
    const auto decoded = DecodeClientMessage(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(std::holds_alternative<ClientMessage>(decoded)) << c.text;
      const ClientMessage& m = std::get<ClientMessage>(decoded);
      EXPECT_EQ(m.randomMaxPlayers, c.seats) << c.text;
      EXPECT_EQ(m.randomCreate, c.create) << c.text;
      if (c.create) {
        // The one max_players on the wire serves twice: as the filter for rooms to join and as the
        // size of the room to create.
        EXPECT_EQ(m.options.maxPlayers, c.seats) << c.text;
        EXPECT_EQ(m.options.playerTtlMs, c.ttl) << c.text;
      }
    } else {
      ASSERT_TRUE(std::holds_alternative<DecodeError>(decoded)) << c.text;
      // The code is a C string, so its characters are compared; EXPECT_EQ would compare two
      // addresses.
      EXPECT_STREQ(std::get<DecodeError>(decoded).code, c.error.c_str()) << c.text;
    }
  }
}

TEST(Protocol, TheRankedQuestionsCarryWhoseProfileAndWhichMatch) {
  struct Case {
    std::string text;
    std::string field;  // the decoded user (profile) or match id (match)
    std::string error;  // empty: accepted
  };
  // A profile may leave out its user, which decodes as empty, but a match must name a non-empty
  // id. For both, 65 characters are too many.
  const std::vector<Case> cases = {
      {R"({"t":"leaderboard"})", "", ""},
      {R"({"t":"profile"})", "", ""},
      {R"({"t":"profile","user":"0123456789abcdef0123456789abcdef"})", "0123456789abcdef0123456789abcdef", ""},
      {R"({"t":"profile","user":7})", "", "bad_message"},
      {R"({"t":"profile","user":")" + std::string(65, 'a') + R"("})", "", "bad_message"},
      {R"({"t":"match","match":"m1"})", "m1", ""},
      {R"({"t":"match"})", "", "bad_message"},
      {R"({"t":"match","match":""})", "", "bad_message"},
      {R"({"t":"match","match":")" + std::string(65, 'a') + R"("})", "", "bad_message"},
  };
  for (const Case& c : cases) {
    const auto decoded = DecodeClientMessage(c.text);
    if (!c.error.empty()) {
      ASSERT_TRUE(std::holds_alternative<DecodeError>(decoded)) << c.text;
      EXPECT_STREQ(std::get<DecodeError>(decoded).code, c.error.c_str()) << c.text;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<ClientMessage>(decoded)) << c.text;
    const ClientMessage& m = std::get<ClientMessage>(decoded);
    // A leaderboard request goes through the user branch as well, where the field must have stayed
    // empty.
    EXPECT_EQ(m.type == ClientType::MatchRecord ? m.matchId : m.user, c.field) << c.text;
    // Encoding must give back the same members. A profile without a user may therefore not be
    // written with an empty "user".
    EXPECT_EQ(Json::parse(EncodeClientMessage(m)), Json::parse(c.text)) << c.text;
  }
}

}  // namespace
}  // namespace ps::rooms
