// The rooms of one process: matchmaking, seats, host, properties, sender stamping, time-to-live, clock, limits.
#include <gtest/gtest.h>

#include "tests/roomserver/room_fixture.h"

namespace ps::rooms {
namespace {

using testing::RoomFixture;

using Rooms = RoomFixture;

// Every hello, create and join below uses up its own reply through Take or ErrorCode, so each
// expectation reads the answer to the request just before it.
TEST_F(Rooms, RandomJoinFindsOnlyOpenListedRoomsOfTheSameVersion) {
  const ConnectionId a = Hello("a");
  const ConnectionId b = Hello("b");
  const ConnectionId c = Hello("c");
  const ConnectionId old = Hello("old", "0.9");

  Send(a, {{"t", "join_random"}});
  EXPECT_EQ(ErrorCode(a), "no_random_room");  // nothing open yet
  // An empty name makes Create leave "room" out of the message altogether. That differs from
  // sending an empty name, which is refused as bad_room_name.
  const Json made = Create(a, "", 2, 5000, true);
  ASSERT_TRUE(made.is_object());
  EXPECT_TRUE(made["created"].get<bool>());
  EXPECT_EQ(made["room"].get<std::string>().rfind("room-", 0), 0u);  // the server names it

  Send(old, {{"t", "join_random"}});
  EXPECT_EQ(ErrorCode(old), "no_random_room");  // other versions never meet

  // The hidden room is made while the public one still has a seat, so b has two rooms of its
  // version with space and only the listing decides between them.
  const Json hidden = Create(c, "secret", 2, 0, false);
  ASSERT_TRUE(hidden.is_object());

  Send(b, {{"t", "join_random"}});
  const Json joined = Take(b, "joined");
  ASSERT_TRUE(joined.is_object());
  EXPECT_EQ(joined["room"], made["room"]);
  EXPECT_EQ(joined["actor"], 2);
  EXPECT_FALSE(joined["created"].get<bool>());

  // d asks once b holds the second of the two public seats, so the only room of this version with
  // space is the hidden one.
  const ConnectionId d = Hello("d");
  Send(d, {{"t", "join_random"}});
  EXPECT_EQ(ErrorCode(d), "no_random_room");   // the public room is full, the hidden one is never picked
  EXPECT_TRUE(Join(d, "secret").is_object());  // but a hidden room opens by its name
}

// The order of creation matters: the three-seat room comes first, so a pick by age alone would
// hand it to the filtered join and fail the test.
TEST_F(Rooms, ARandomJoinThatAsksForTwoSeatsPassesRoomsOfOtherSizes) {
  const ConnectionId three = Hello("three");
  const ConnectionId two = Hello("two");
  const ConnectionId oldTwo = Hello("old", "0.9");
  const Json big = Create(three, "", 3, 0, true);  // the longest-waiting open room
  const Json small = Create(two, "", 2, 5000, true);
  ASSERT_TRUE(big.is_object() && small.is_object());
  // This room matches the size filter but not the version. Without it the last refusal would not
  // show that the filter still respects versions.
  ASSERT_TRUE(Create(oldTwo, "", 2, 5000, true).is_object());

  const ConnectionId picky = Hello("picky");
  Send(picky, {{"t", "join_random"}, {"max_players", 2}});
  EXPECT_EQ(Take(picky, "joined")["room"], small["room"]);
  // A client without the filter still gets the oldest open room of its version, whatever its size.
  const ConnectionId plain = Hello("plain");
  Send(plain, {{"t", "join_random"}});
  EXPECT_EQ(Take(plain, "joined")["room"], big["room"]);
  // The two-seat room of this version is full now; the three-seat one still has a seat, and the old version's
  // two-seat room is never picked.
  const ConnectionId late = Hello("late");
  // Seats by now: the two-seat room holds its maker and picky, the three-seat one its maker and
  // plain. The refusal leaves the connection unseated, so it can ask again and take the third
  // seat.
  Send(late, {{"t", "join_random"}, {"max_players", 2}});
  EXPECT_EQ(ErrorCode(late), "no_random_room");
  Send(late, {{"t", "join_random"}, {"max_players", 3}});
  EXPECT_EQ(Take(late, "joined")["room"], big["room"]);
}

TEST_F(Rooms, NamedRoomsCompareExactlyAndRefuseWithTheirOwnErrors) {
  const ConnectionId a = Hello("a");
  ASSERT_TRUE(Create(a, "Room", 2).is_object());
  struct Case {
    Json message;
    std::string error;  // empty: joined
    bool created = false;
  };
  // The cases build on each other and must keep their order. "room" has to be missing before the
  // third case creates it, and the fourth case takes the second seat of "Room", which is what
  // makes the fifth find it full.
  const std::vector<Case> cases = {
      {{{"t", "join"}, {"room", "room"}}, "room_not_found"},   {{{"t", "create"}, {"room", "Room"}}, "room_exists"},
      {{{"t", "join_or_create"}, {"room", "room"}}, "", true}, {{{"t", "join_or_create"}, {"room", "Room"}}, "", false},
      {{{"t", "join"}, {"room", "Room"}}, "room_full"},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh connection, because one already seated would be refused with
    // already_in_room. The earlier ones stay connected and so keep their seats.
    const ConnectionId id = Hello("x");
    Send(id, c.message);
    if (c.error.empty()) {
      const Json joined = Take(id, "joined");
      ASSERT_TRUE(joined.is_object()) << c.message;
      EXPECT_EQ(joined["created"].get<bool>(), c.created) << c.message;
    } else {
      EXPECT_EQ(ErrorCode(id), c.error) << c.message;
    }
  }
}

// The room has three seats and no time-to-live, so b's leave frees its seat at once. c then gets 3
// and not the freed 2: the number comes from a running count, not from the first free seat.
TEST_F(Rooms, ActorNumbersCountUpAndAreNeverReused) {
  const ConnectionId a = Hello("a");
  const ConnectionId b = Hello("b");
  const ConnectionId c = Hello("c");
  EXPECT_EQ(Create(a, "r", 3)["actor"], 1);
  EXPECT_EQ(Join(b, "r")["actor"], 2);
  Send(b, {{"t", "leave"}});
  EXPECT_TRUE(Take(b, "left").is_object());
  EXPECT_EQ(Join(c, "r")["actor"], 3);
  EXPECT_EQ(Join(b, "r")["actor"], 4);  // the same user after a full leave gets a new seat
}

// The time-to-live of 5000 ms matters here: it keeps b's seat after the drop, so the test can tell
// the lowest active actor from the lowest seated one.
TEST_F(Rooms, TheHostIsTheLowestActiveActorAndEveryoneIsTold) {
  const ConnectionId a = Hello("a");
  const ConnectionId b = Hello("b");
  const ConnectionId c = Hello("c");
  EXPECT_EQ(Create(a, "r", 3, 5000)["master"], 1);
  Join(b, "r");
  EXPECT_EQ(Join(c, "r")["master"], 1);
  // Clears what the joins left behind, so the master messages taken below can only come from the
  // changes that follow.
  Drain(b);
  Drain(c);

  Send(a, {{"t", "leave"}});
  EXPECT_EQ(Take(b, "master")["actor"], 2);
  EXPECT_EQ(Take(c, "master")["actor"], 2);

  // Actor 2 still has its seat, so a host chosen among all seats would stay 2. Skipping inactive
  // seats gives 3.
  server->Disconnect(b);  // dropped: inactive, and no longer host
  EXPECT_EQ(Take(c, "master")["actor"], 3);

  // The user and secret from b's first welcome prove the same player on a new connection. Its seat
  // number is below 3, so the unchanged host shows that a return does not start a new choice.
  const ConnectionId back = Hello("b", "1.0", {{"user", welcome[b]["user"]}, {"secret", welcome[b]["secret"]}});
  EXPECT_EQ(Join(back, "r")["master"], 3);  // a returning player does not take the host back
}

TEST_F(Rooms, PropertiesMergeKeyByKeyAndReachOnlyTheOthers) {
  const ConnectionId a = Hello("a");
  const ConnectionId b = Hello("b");
  // Sent outside any room, the properties are kept with the player and appear both in its own
  // joined reply and in the notice to the others.
  Send(b, {{"t", "set_player_props"}, {"props", {{"country", "Italy"}, {"ready", true}}}});  // before joining
  Send(a, {{"t", "create"}, {"room", "r"}, {"props", {{"Turn", 0}, {"keep", 1}}}});
  Take(a, "joined");
  const Json joined = Join(b, "r");
  EXPECT_EQ(joined["players"][1]["props"]["country"], "Italy");
  EXPECT_EQ(Take(a, "player_joined")["player"]["props"]["ready"], true);  // carried into the room

  // A null value deletes its key. The change is forwarded with the null still in it, so the
  // receivers can delete the key as well.
  Send(a, {{"t", "set_room_props"}, {"props", {{"Turn", 1}, {"TStart", 77}, {"keep", nullptr}}}});
  const Json change = Take(b, "room_props");
  EXPECT_EQ(change["actor"], 1);
  EXPECT_EQ(change["props"], Json({{"Turn", 1}, {"TStart", 77}, {"keep", nullptr}}));
  EXPECT_TRUE(Take(a, "room_props").is_null());  // the sender applied its own change already

  Send(b, {{"t", "set_player_props"}, {"props", {{"ready", false}}}});
  const Json mine = Take(a, "player_props");
  EXPECT_EQ(mine["actor"], 2);  // stamped with the sender: a player sets only its own
  EXPECT_EQ(mine["props"], Json({{"ready", false}}));

  // Leaving and joining again is how the test reads the merged properties, since the joined reply
  // carries the whole set. b has to stay, because the room has no time-to-live and would close
  // with nobody in it.
  Send(a, {{"t", "leave"}});
  const Json later = Join(a, "r");
  EXPECT_EQ(later.value("props", Json()), Json({{"TStart", 77}, {"Turn", 1}}));  // "keep" was removed

  // The limit applies to the merged set, not to the message: 31 new keys alone would fit, but Turn
  // and TStart are already there, which makes 33.
  Json many = Json::object();
  for (int i = 0; i < 31; ++i) many["k" + std::to_string(i)] = i;
  Send(a, {{"t", "set_room_props"}, {"props", many}});  // 2 + 31 > 32
  EXPECT_EQ(ErrorCode(a), "too_many_properties");
  EXPECT_TRUE(Take(b, "room_props").is_null());  // nothing applied, nothing forwarded
}

TEST_F(Rooms, EventsAndCallsCarryTheSendersActorWhateverTheContentClaims) {
  const ConnectionId a = Hello("a");
  const ConnectionId b = Hello("b");
  Create(a, "r", 2);
  Join(b, "r");
  Drain(a);
  // The false sender is claimed twice. The outer "from" is replaced by b's actor number, while the
  // content is relayed as data and nothing in it decides who sent the event.
  Send(b, {{"t", "event"}, {"code", 2}, {"from", 1}, {"content", {{"turn", 3}, {"move", {4, 5}}, {"from", 1}}}});
  const Json event = Take(a, "event");
  EXPECT_EQ(event["from"], 2);
  EXPECT_EQ(event["code"], 2);
  EXPECT_EQ(event["content"]["move"], Json({4, 5}));
  EXPECT_TRUE(Take(b, "event").is_null());  // "others" is the default

  Send(b, {{"t", "event"}, {"code", 9}, {"to", "all"}});
  EXPECT_EQ(Take(b, "event")["from"], 2);
  EXPECT_EQ(Take(a, "event")["code"], 9);

  // With no "to", a call goes to the others only, as an event does.
  Send(a, {{"t", "rpc"}, {"view", 1}, {"method", "SetStartingPlayer"}, {"args", {2}}});
  const Json call = Take(b, "rpc");
  EXPECT_EQ(call["from"], 1);
  EXPECT_EQ(call["method"], "SetStartingPlayer");
  EXPECT_EQ(call["args"], Json({2}));
  EXPECT_TRUE(Take(a, "rpc").is_null());  // the caller ran it itself
}

// Receivers get one exact text per event: keys sorted, whitespace gone, escapes and numbers in one spelling.
TEST_F(Rooms, ARelayedEventIsTheSameTextWhateverTheSendersSpelling) {
  const ConnectionId a = Hello("a");
  const ConnectionId b = Hello("b");
  Create(a, "r", 2);
  Join(b, "r");
  struct Case {
    std::string content;   // as the sender spells it
    std::string expected;  // what the other player receives
  };
  // The expected texts follow from parsing and writing out again. Keys sort at every depth, so
  // "turn, move, b" becomes "b, move, turn". Escaped and raw é both leave as raw UTF-8, and a
  // surrogate pair becomes one character. An escaped slash loses its backslash, while control
  // character 1 stays escaped. 1e3 becomes 1000.0 and -0 becomes 0, yet 12345678901234567890 keeps
  // every digit because it fits an unsigned 64-bit integer. Of two equal keys the last wins.
  const std::vector<Case> cases{
      {R"({"turn":3,"move":[4,5],"b":{"z":null,"a":[true,false]}})",
       R"({"code":255,"content":{"b":{"a":[true,false],"z":null},"move":[4,5],"turn":3},"from":2,"t":"event"})"},
      {R"("é ☃ \u00e9 \ud83d\ude00")", R"({"code":255,"content":"é ☃ é 😀","from":2,"t":"event"})"},
      {R"("tab\t nl\n quote\" back\\ slash\/ ctl\u0001 del\u007f \b\f\r")",
       "{\"code\":255,\"content\":\"tab\\t nl\\n quote\\\" back\\\\ slash/ ctl\\u0001 del\x7f \\b\\f\\r\",\"from\":2,"
       "\"t\":\"event\"}"},
      {R"([0,-0,1.0,1e3,-2.5e-3,12345678901234567890,-9223372036854775808,3.141592653589793])",
       R"({"code":255,"content":[0,0,1.0,1000.0,-0.0025,12345678901234567890,-9223372036854775808,3.141592653589793],"from":2,"t":"event"})"},
      {R"({"a":1,"a":2, "k" : [ ] , "o":{}})", R"({"code":255,"content":{"a":2,"k":[],"o":{}},"from":2,"t":"event"})"},
      {"7", R"({"code":255,"content":7,"from":2,"t":"event"})"},
  };
  for (const auto& c : cases) {
    // Take removes messages from the parsed inbox only. The raw texts pile up, so they are cleared
    // here for the count of one to hold in each case.
    outbox.texts.clear();
    // Sent as raw text, because building the message as Json and dumping it would already
    // normalise the spelling before the server saw it.
    SendText(b, R"({"t":"event","code":255,"content":)" + c.content + "}");
    ASSERT_EQ(outbox.texts[a].size(), 1U) << c.content;
    EXPECT_EQ(outbox.texts[a][0], c.expected) << c.content;
    EXPECT_TRUE(outbox.texts[b].empty()) << c.content;
  }
  outbox.texts.clear();
  SendText(b, R"({"t":"event","code":0,"to":"all"})");  // no content: null, and the sender gets it too
  for (const ConnectionId id : {a, b})
    EXPECT_EQ(outbox.texts[id], std::vector<std::string>{R"({"code":0,"content":null,"from":2,"t":"event"})"});
}

TEST_F(Rooms, ADroppedPlayerKeepsItsSeatForTheTimeToLiveAndOnlyItsSecretTakesItBack) {
  const ConnectionId a = Hello("a");
  const ConnectionId b = Hello("b");
  Create(a, "r", 2, 5000);
  Join(b, "r");
  Drain(a);
  const Json who = welcome[b];

  server->Disconnect(b);
  const Json left = Take(a, "player_left");
  EXPECT_EQ(left["actor"], 2);
  EXPECT_TRUE(left["inactive"].get<bool>());  // told at once, seat kept

  // The made-up secret has the length of a real one, so the claim fails on its value and not on
  // its shape. The connection is still welcomed, but as a new player.
  const ConnectionId thief = Hello("t", "1.0", {{"user", who["user"]}, {"secret", "0123456789abcdef0123456789abcdef"}});
  EXPECT_FALSE(welcome[thief]["resumed"].get<bool>());
  EXPECT_NE(welcome[thief]["user"], who["user"]);  // an identity alone is not enough
  Send(thief, {{"t", "join"}, {"room", "r"}});
  EXPECT_EQ(ErrorCode(thief), "room_full");  // the seat is still held

  // One millisecond before the seat ends, a tick must not free it.
  now += 4999;
  server->Tick();
  const ConnectionId back = Hello("b2", "1.0", {{"user", who["user"]}, {"secret", who["secret"]}});
  EXPECT_TRUE(welcome[back]["resumed"].get<bool>());
  const Json rejoined = Join(back, "r");
  EXPECT_EQ(rejoined["actor"], 2);
  EXPECT_TRUE(rejoined["returned"].get<bool>());
  const Json entered = Take(a, "player_joined");
  EXPECT_TRUE(entered["returned"].get<bool>());
  EXPECT_EQ(entered["player"]["nick"], "b2");

  // The second drop starts a full new time-to-live, not what was left of the first.
  server->Disconnect(back);
  Drain(a);
  // The clock moves before the deadline is read, so the check says the seat ends exactly 5000 ms
  // after the drop and that a tick at that very moment already ends it.
  now += 5000;
  EXPECT_EQ(server->NextDeadline(), now);
  server->Tick();
  const Json gone = Take(a, "player_left");
  EXPECT_FALSE(gone["inactive"].get<bool>());  // after the time-to-live the seat is gone
  // Even the right secret resumes nothing now, since the player was forgotten along with its seat.
  const ConnectionId late = Hello("b3", "1.0", {{"user", who["user"]}, {"secret", who["secret"]}});
  EXPECT_FALSE(welcome[late]["resumed"].get<bool>());
}

// On the fixture's clock, a drops at 1000 and its seat ends at 4000; b drops at 2000 and its seat
// ends at 5000. The ticks fall on those two ends, and the room must outlive the first.
TEST_F(Rooms, ARoomWithNoActivePlayerClosesWhenItsLastTimeToLiveEnds) {
  const ConnectionId a = Hello("a");
  const ConnectionId b = Hello("b");
  Create(a, "r", 2, 3000);
  Join(b, "r");
  server->Disconnect(a);
  now += 1000;
  server->Disconnect(b);
  EXPECT_EQ(directory.Count(), 1u);
  now += 2000;
  server->Tick();  // a's seat ends, b's still runs
  EXPECT_EQ(directory.Count(), 1u);
  now += 1000;
  server->Tick();
  EXPECT_EQ(directory.Count(), 0u);
  EXPECT_EQ(server->stats().rooms, 0u);

  const ConnectionId c = Hello("c");
  Create(c, "zero", 2, 0);
  server->Disconnect(c);  // no time-to-live: gone at once
  EXPECT_EQ(directory.Count(), 0u);
}

// Asking to leave inactive is only a request. The room's time-to-live decides, and the others are
// told what really happened: with none, the notice says inactive is false and the seat is gone.
TEST_F(Rooms, LeavingInactiveKeepsTheSeatOnlyWhenTheRoomHasATimeToLive) {
  const ConnectionId a = Hello("a");
  const ConnectionId b = Hello("b");
  Create(a, "r", 2, 2000);
  Join(b, "r");
  Drain(a);
  Send(b, {{"t", "leave"}, {"inactive", true}});
  EXPECT_TRUE(Take(a, "player_left")["inactive"].get<bool>());
  EXPECT_EQ(Join(b, "r")["actor"], 2);  // same connection, same user: the seat comes back

  const ConnectionId c = Hello("c");
  const ConnectionId d = Hello("d");
  Create(c, "s", 2, 0);
  Join(d, "s");
  Drain(c);
  Send(d, {{"t", "leave"}, {"inactive", true}});
  EXPECT_FALSE(Take(c, "player_left")["inactive"].get<bool>());
}

TEST_F(Rooms, ResumingElsewhereClosesTheOldConnection) {
  const ConnectionId a = Hello("a");
  const ConnectionId b = Hello("b");
  Create(a, "r", 2, 5000);
  Join(b, "r");
  Drain(a);
  // The old connection was never dropped, so the server has to part it from the player itself. The
  // seat turns inactive first, and the new connection still has to join to take it back.
  const ConnectionId again = Hello("b", "1.0", {{"user", welcome[b]["user"]}, {"secret", welcome[b]["secret"]}});
  EXPECT_EQ(outbox.closed[b], 4001);
  EXPECT_TRUE(Take(a, "player_left")["inactive"].get<bool>());
  EXPECT_EQ(Join(again, "r")["actor"], 2);
}

// The start value has to pass through the base constructor, because that is where the server is
// built.
struct ClockFixture : RoomFixture {
  ClockFixture()
      : RoomFixture([] {
          RoomServerConfig config;
          config.clockStart = 2147483647u - 10u;
          return config;
        }()) {}
};

// The clock starts 10 ms below the largest signed 32-bit value. Of the 25 ms that pass, 10 reach
// 2147483647, the next wraps to -2147483648 and the last 14 count up from there.
TEST_F(ClockFixture, TheServiceClockWrapsAsA32BitCount) {
  const ConnectionId a = Hello("a");
  EXPECT_EQ(welcome[a]["clock"], 2147483637);
  now += 25;
  Send(a, {{"t", "time"}, {"c", 123}});
  const Json t = Take(a, "time");
  EXPECT_EQ(t["c"], 123);
  EXPECT_EQ(t["s"], -2147483648 + 14);
  // How a client measures elapsed time across the wrap: subtracting as unsigned works modulo 2^32
  // and gives 25, where a signed subtraction would overflow.
  EXPECT_EQ(static_cast<std::int32_t>(static_cast<std::uint32_t>(t["s"].get<std::int32_t>()) -
                                      static_cast<std::uint32_t>(2147483637)),
            25);
}

// a sits in a room and b does not, so each case picks the sender that gets past the seat check, or
// the one that must fail it.
TEST_F(Rooms, BadMessagesGetTheirErrorAndTheConnectionStaysUsable) {
  const ConnectionId a = Hello("a");
  Create(a, "r", 2);
  const ConnectionId b = Hello("b");
  Json props33 = Json::object();
  for (int i = 0; i < 33; ++i) props33["k" + std::to_string(i)] = i;
  struct Case {
    ConnectionId who;
    std::string text;
    std::string error;
  };
  // Text that does not parse is bad_json. JSON of the wrong shape or type, or with a needed field
  // missing, is bad_message. A value of the right type but out of bounds gets the code of its own
  // field, so max_players 9 is bad_room_options while listed "yes" is bad_message.
  const std::vector<Case> cases = {
      {b, "{not json", "bad_json"},
      {b, "[1,2]", "bad_message"},
      {b, R"({"t":"dance"})", "unknown_type"},
      {b, R"({"t":"join","room":7})", "bad_message"},
      {b, R"({"t":"join"})", "bad_message"},
      {b, std::string(R"({"t":"time","c":1,"pad":")") + std::string(4100, 'x') + "\"}", "too_large"},
      {b, R"({"t":"set_nick","nick":")" + std::string(33, 'n') + "\"}", "bad_nick"},
      {b, R"({"t":"join","room":")" + std::string(65, 'r') + "\"}", "bad_room_name"},
      {b, R"({"t":"join","room":"a\u0007b"})", "bad_room_name"},
      {b, R"({"t":"join","room":""})", "bad_room_name"},
      {b, R"({"t":"create","max_players":0})", "bad_room_options"},
      {b, R"({"t":"create","max_players":9})", "bad_room_options"},
      {b, R"({"t":"create","player_ttl_ms":60001})", "bad_room_options"},
      {b, R"({"t":"create","listed":"yes"})", "bad_message"},
      {b, Json{{"t", "set_player_props"}, {"props", props33}}.dump(), "too_many_properties"},
      {b, Json{{"t", "set_player_props"}, {"props", {{std::string(33, 'k'), 1}}}}.dump(), "bad_property"},
      {b, Json{{"t", "set_player_props"}, {"props", {{"k", std::string(511, 'v')}}}}.dump(), "bad_property"},
      {b, R"({"t":"event","code":1})", "not_in_room"},
      {a, R"({"t":"event","code":256})", "bad_event"},
      {a, R"({"t":"event","code":1,"to":"everyone"})", "bad_event"},
      {a, R"({"t":"rpc","view":1,"method":"rm -rf"})", "bad_call"},
      {a, R"({"t":"rpc","view":0,"method":"M"})", "bad_call"},
      {a, R"({"t":"create","room":"other"})", "already_in_room"},
      {b, R"({"t":"hello","v":1,"game":"1.0"})", "already_welcomed"},
  };
  // No case changes who is seated, which lets all of them share two connections. Only the code is
  // fixed; the message just has to be there. The text is cut to 80 characters because one case is
  // over 4000 long.
  for (const Case& c : cases) {
    SendText(c.who, c.text);
    const Json error = Take(c.who, "error");
    ASSERT_TRUE(error.is_object()) << c.text.substr(0, 80);
    EXPECT_EQ(error["code"], c.error) << c.text.substr(0, 80);
    EXPECT_FALSE(error.value("message", "").empty());
  }
  Send(b, {{"t", "time"}, {"c", 5}});
  EXPECT_TRUE(Take(b, "time").is_object());
  EXPECT_TRUE(outbox.closed.empty());
}

TEST_F(Rooms, NicknamesLoseControlCharactersAndErrorsEchoTheRequestId) {
  const ConnectionId a = Hello("a");
  // In this literal the backslash-t is a tab, so the name is "Gu", a tab, "est", é and a newline.
  // Dropping the two control characters leaves "Guesté", with the non-ASCII letter kept.
  Send(a, {{"t", "set_nick"}, {"nick", "Gu\test\u00e9\n"}});
  Create(a, "r", 2);
  const ConnectionId b = Hello("b");
  EXPECT_EQ(Join(b, "r")["players"][0]["nick"], "Guest\u00e9");
  Send(b, {{"t", "join"}, {"room", "nope"}, {"id", 42}});
  const Json error = Take(b, "error");
  EXPECT_EQ(error["id"], 42);
  EXPECT_EQ(error["re"], "join");
}

TEST_F(Rooms, EverythingWaitsForHelloAndAnUnknownProtocolIsRefused) {
  // Connects without the Hello helper, which would send the greeting at once. Neither refusal
  // closes the connection, so a correct hello still succeeds on it afterwards.
  server->Connect(99);
  Send(99, {{"t", "join_random"}});
  EXPECT_EQ(ErrorCode(99), "hello_first");
  Send(99, {{"t", "hello"}, {"v", 2}, {"game", "1.0"}});
  EXPECT_EQ(ErrorCode(99), "unsupported_protocol");
  Send(99, {{"t", "hello"}, {"v", 1}, {"game", "1.0"}});
  const Json w = Take(99, "welcome");
  EXPECT_EQ(w["user"].get<std::string>().size(), 32u);  // 128 bits
  EXPECT_EQ(w["secret"].get<std::string>().size(), 32u);
}

TEST_F(Rooms, TheRateLimitRefusesBeyondTheBurstAndClosesSustainedAbuse) {
  const ConnectionId a = Hello("a");  // hello took one token
  // The clock stands still, so nothing refills: hello and these 119 messages use up the burst of
  // 120, and the next one is refused.
  for (int i = 0; i < 119; ++i) Send(a, {{"t", "time"}, {"c", i}});
  Drain(a);
  Send(a, {{"t", "time"}, {"c", 0}});
  EXPECT_EQ(ErrorCode(a), "rate_limited");
  now += 1000;  // 60 more
  // Exactly 60 answers and no error show that the refused message cost no token and that one
  // second refills 60.
  for (int i = 0; i < 60; ++i) Send(a, {{"t", "time"}, {"c", i}});
  EXPECT_EQ(Drain(a), std::vector<std::string>(60, "time"));
  // The refusal from a second earlier still counts: 1 + 239 makes 240, which is tolerated, and the
  // next one closes the connection.
  for (int i = 0; i < 239; ++i) Send(a, {{"t", "time"}, {"c", i}});  // 240 refused in the window
  EXPECT_EQ(outbox.closed.count(a), 0u);
  Send(a, {{"t", "time"}, {"c", 0}});
  EXPECT_EQ(outbox.closed[a], 1008);
  // The test never calls Disconnect, so the server dropped the connection from its own count when
  // it closed it.
  EXPECT_EQ(server->stats().connections, 0u);
}

TEST_F(Rooms, TheLargestNumberOfRoomsIsKept) {
  RoomServerConfig config;
  config.maxRooms = 1;
  // Has to come before any Hello, since it replaces the server and the connections made on the old
  // one would be unknown to the new.
  Reset(config);
  const ConnectionId a = Hello("a");
  const ConnectionId b = Hello("b");
  Create(a, "one", 2);
  Send(b, {{"t", "create"}, {"room", "two"}});
  EXPECT_EQ(ErrorCode(b), "too_many_rooms");
}

}  // namespace
}  // namespace ps::rooms
