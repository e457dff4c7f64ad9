// Screen shapes: units from the density, and the arrangement chosen from the short side and the standing.
#include <gtest/gtest.h>

#include "platform/layout.h"

namespace ps {
namespace {

TEST(LayoutClassTest, TheShortSideInUnitsAndTheStandingChooseTheArrangement) {
  const struct Case {
    Vector2 pixels;
    float dpi;
    LayoutClass expected;
  } cases[] = {
      {{390, 844}, 160, LayoutClass::PhonePortrait},
      {{844, 390}, 160, LayoutClass::PhoneLandscape},
      {{820, 1180}, 160, LayoutClass::Tablet},
      {{1280, 800}, 160, LayoutClass::Desktop},
      {{1920, 1080}, 160, LayoutClass::Desktop},
      {{640, 480}, 160, LayoutClass::Desktop},
      {{479, 640}, 160, LayoutClass::PhonePortrait},  // just under the phone's short side
      {{480, 640}, 160, LayoutClass::Tablet},
      {{1080, 2340}, 480, LayoutClass::PhonePortrait},  // a dense phone: 360 x 780 units
      {{2340, 1080}, 480, LayoutClass::PhoneLandscape},
      {{1080, 2340}, 160, LayoutClass::Tablet},
      {{600, 600}, 160, LayoutClass::Tablet},  // a square stands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pixels.x << "x" << c.pixels.y << " at " << c.dpi);
    EXPECT_EQ(ChooseLayout(c.pixels, c.dpi), c.expected) << LayoutName(ChooseLayout(c.pixels, c.dpi));
  }
}

TEST(LayoutClassTest, UnitsFollowTheDensityAndAnUnknownOneIsTheFallback) {
  EXPECT_EQ(ScreenUnits({1080, 2340}, 480), (Vector2{360, 780}));
  EXPECT_EQ(ScreenUnits({390, 844}, 160), (Vector2{390, 844}));
  EXPECT_FLOAT_EQ(PixelsPerUnit(0), 90.0F / 160.0F);
  EXPECT_FLOAT_EQ(PixelsPerUnit(5000), 90.0F / 160.0F);
}

}  // namespace
}  // namespace ps
