// The game's own advert cards: the catalogue's lines, loading after a short delay, cards in turn, and none
// while a match is played.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/own_adverts.h"
#include "backends/headless/headless_engine.h"
#include "base/log.h"

namespace ps {
namespace {

TEST(OwnAdvertsTest, CatalogueLines) {
  ScopedLogCapture log;
  // The text mixes \r\n and \n endings, so a parser that kept the \r would fail the comparison of
  // the first card's text key. Of the six lines two become cards: "broken" lacks its text key and
  // "empty" its picture, and the comment and the line without an equals sign give none. The fourth
  // part is optional: "online" has three and gets an empty last field.
  const std::vector<AdvertCard> cards = ParseAdvertCatalogue(
      "# cards\r\nonline=Adverts/online|t1|x1\r\nrate=Adverts/rate|t2|x2|rate\nbroken=Adverts/x|t3\nno equals\n"
      "empty=|t4|x4\n");
  ASSERT_EQ(cards.size(), 2U);
  EXPECT_EQ(cards[0], (AdvertCard{"online", "Adverts/online", "t1", "x1", ""}));
  EXPECT_EQ(cards[1], (AdvertCard{"rate", "Adverts/rate", "t2", "x2", "rate"}));
  EXPECT_EQ(log.Count("Advert catalogue: the card \"broken\" needs a picture, a title key and a text key"), 1);
  EXPECT_TRUE(log.HasPrefix("Advert catalogue: the card \"empty\""));
}

TEST(OwnAdvertsTest, CardsLoadAfterTheDelayComeInTurnAndWaitForTheMatchToEnd) {
  ScopedLogCapture log;
  HeadlessEngine engine;
  bool inMatch = false;
  std::vector<std::string> shown;
  OwnAdverts adverts(engine, {.catalogue = ParseAdvertCatalogue("a=P/a|ta|xa\nb=P/b|tb|xb\n"),
                              .loadSeconds = 3.0,
                              .matchInPlay = [&inMatch] { return inMatch; },
                              .present = [&shown](const AdvertCard& card) { shown.push_back(card.name); }});
  bool ready = false;
  adverts.Initialise([&ready] { ready = true; });
  EXPECT_TRUE(ready);

  adverts.ShowAd();
  EXPECT_TRUE(shown.empty()) << "nothing loaded, nothing shown";
  adverts.RequestAd();
  // Both runs stay 0.1 s off the 3.0 s delay (2.9, then 3.1 in total), so rounding in the summed
  // frames cannot tip the result.
  engine.StepSeconds(2.9, 0.1);
  EXPECT_FALSE(adverts.IsLoaded());
  engine.StepSeconds(0.2, 0.1);
  EXPECT_TRUE(adverts.IsLoaded());

  inMatch = true;
  adverts.ShowAd();
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(adverts.IsLoaded()) << "the card waits for the match to end";
  inMatch = false;
  adverts.ShowAd();
  EXPECT_FALSE(adverts.IsLoaded());
  // Showing used up the loaded card, so each further card needs its own request and full delay.
  // The third request wraps round the two-card catalogue, back to "a".
  adverts.RequestAd();
  engine.StepSeconds(3.1, 0.1);
  adverts.ShowAd();
  adverts.RequestAd();
  engine.StepSeconds(3.1, 0.1);
  adverts.ShowAd();
  EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "a"}));

  OwnAdverts none(engine, {});
  none.RequestAd();
  engine.StepSeconds(5.0, 0.1);
  EXPECT_FALSE(none.IsLoaded()) << "an empty catalogue never loads";
}

}  // namespace
}  // namespace ps
