// The shipped catalogue's kits on the pitch: in every pairing, the two colours the clash rules choose differ
// clearly from each other, from every grass colour and from the border. "Clearly" is measured as the CIE
// colour difference dE2000 (one just noticeable difference is about 2): two segment colours must be at least
// 20 apart, and a segment at least 25 from the grass it lies on. Thin lines on a small screen lose much of
// their colour, so these are about ten times a just noticeable difference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "countries/catalogue.h"
#include "countries/country_manager.h"
#include "match/pitch_colors.h"

namespace ps {
namespace {

constexpr double kBetweenLines = 20.0;  // kit against kit, kit against border
constexpr double kOnGrass = 25.0;       // kit against every grass colour

struct Lab {
  double L, a, b;
};

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// sRGB (D65) to CIE L*a*b*.
Lab ToLab(Color c) {
  const double r = Linear(c.r);
  const double g = Linear(c.g);
  const double b = Linear(c.b);
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double Radians(double degrees) { return degrees * M_PI / 180.0; }

// The CIEDE2000 colour difference of two L*a*b* colours.
double DeltaE2000(Lab one, Lab two) {
  const double c1 = std::hypot(one.a, one.b);
  const double c2 = std::hypot(two.a, two.b);
  const double meanC7 = std::pow((c1 + c2) / 2.0, 7.0);
  const double g = 0.5 * (1.0 - std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7.0))));
  const double a1 = (1.0 + g) * one.a;
  const double a2 = (1.0 + g) * two.a;
  const double cp1 = std::hypot(a1, one.b);
  const double cp2 = std::hypot(a2, two.b);
  const auto hue = [](double b, double a) {
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = std::atan2(b, a) * 180.0 / M_PI;
    return h < 0.0 ? h + 360.0 : h;
  };
  const double h1 = hue(one.b, a1);
  const double h2 = hue(two.b, a2);
  const bool grey = cp1 * cp2 == 0.0;
  double dh = h2 - h1;
  if (grey) {
    dh = 0.0;
  } else if (dh > 180.0) {
    dh -= 360.0;
  } else if (dh < -180.0) {
    dh += 360.0;
  }
  const double dL = two.L - one.L;
  const double dC = cp2 - cp1;
  const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(Radians(dh / 2.0));
  const double meanL = (one.L + two.L) / 2.0;
  const double meanCp = (cp1 + cp2) / 2.0;
  double meanH = h1 + h2;
  if (!grey) {
    if (std::abs(h1 - h2) <= 180.0) {
      meanH = (h1 + h2) / 2.0;
    } else {
      meanH = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
    }
  }
  const double t = 1.0 - 0.17 * std::cos(Radians(meanH - 30.0)) + 0.24 * std::cos(Radians(2.0 * meanH)) +
                   0.32 * std::cos(Radians(3.0 * meanH + 6.0)) - 0.20 * std::cos(Radians(4.0 * meanH - 63.0));
  const double rotation = 30.0 * std::exp(-std::pow((meanH - 275.0) / 25.0, 2.0));
  const double meanCp7 = std::pow(meanCp, 7.0);
  const double rc = 2.0 * std::sqrt(meanCp7 / (meanCp7 + std::pow(25.0, 7.0)));
  const double sl = 1.0 + 0.015 * std::pow(meanL - 50.0, 2.0) / std::sqrt(20.0 + std::pow(meanL - 50.0, 2.0));
  const double sc = 1.0 + 0.045 * meanCp;
  const double sh = 1.0 + 0.015 * meanCp * t;
  const double rt = -std::sin(Radians(2.0 * rotation)) * rc;
  return std::sqrt(std::pow(dL / sl, 2.0) + std::pow(dC / sc, 2.0) + std::pow(dH / sh, 2.0) +
                   rt * (dC / sc) * (dH / sh));
}

double Difference(Color one, Color two) { return DeltaE2000(ToLab(one), ToLab(two)); }

TEST(KitColours, ColourDifferenceMatchesPublishedValues) {
  // Rows of the published CIEDE2000 test data: hue turns, near-grey colours and a large lightness step.
  struct Row {
    Lab one, two;
    double expected;
  };
  for (const Row& row :
       {Row{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425}, Row{{50, 2.5, 0}, {50, 0, -2.5}, 4.3065},
        Row{{50, -0.001, 2.49}, {50, 0.0011, -2.49}, 4.7461},
        Row{{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        Row{{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373},
        Row{{50, 2.5, 0}, {73, 25, -18}, 27.1492}, Row{{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082}}) {
    EXPECT_NEAR(DeltaE2000(row.one, row.two), row.expected, 1e-4);
    EXPECT_NEAR(DeltaE2000(row.two, row.one), row.expected, 1e-4);
  }
  EXPECT_NEAR(Difference({1, 1, 1, 1}, {0, 0, 0, 1}), 100.0, 1e-3);
}

std::vector<CountryInfo> ShippedCountries() {
  const char* source = std::getenv("PS_SOURCE_DIR");
  std::ifstream file(std::string(source != nullptr ? source : ".") + "/assets/countries/catalogue.txt");
  std::stringstream text;
  text << file.rdbuf();
  const ParsedCatalogue parsed = ParseCatalogue(text.str());
  EXPECT_TRUE(parsed.problems.empty());
  std::vector<CountryInfo> countries;
  for (const CatalogueEntry& entry : parsed.entries) {
    countries.push_back({entry.name, nullptr, entry.home, entry.away, entry.homeGroup, entry.awayGroup});
  }
  return countries;
}

TEST(KitColours, EveryPairingStandsOutFromEachOtherTheGrassAndTheBorder) {
  const std::vector<CountryInfo> countries = ShippedCountries();
  ASSERT_GT(countries.size(), 50U);
  // The same country on both sides too: player 2 then wears its away kit or both take the fixed colours.
  std::vector<const CountryInfo*> sides;
  for (const CountryInfo& country : countries) sides.push_back(&country);

  std::vector<std::string> faults;
  const auto check = [&faults](const std::string& what, double difference, double least) {
    if (difference < least) {
      std::ostringstream line;
      line << what << ": " << difference;
      faults.push_back(line.str());
    }
  };
  int pairings = 0;
  for (const CountryInfo* one : sides) {
    for (const CountryInfo* two : sides) {
      Color c1;
      Color c2;
      CountryManager::GetTeamColors(one, two, c1, c2);
      const std::string& name1 = one->name;
      const std::string& name2 = two->name;
      const std::string pairing = name1 + " against " + name2;
      ++pairings;
      check(pairing + ", the two kits", Difference(c1, c2), kBetweenLines);
      for (const auto& [side, color] : {std::pair{name1, c1}, std::pair{name2, c2}}) {
        check(pairing + ", " + side + " against the border", Difference(color, kBorderChalk), kBetweenLines);
        for (const Color grass : kGrassColors) {
          check(pairing + ", " + side + " on the grass", Difference(color, grass), kOnGrass);
        }
      }
    }
  }
  EXPECT_EQ(pairings, static_cast<int>(sides.size() * sides.size()));
  std::string shown;
  for (std::size_t i = 0; i < faults.size() && i < 20; ++i) shown += faults[i] + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first ones:\n" << shown;
}

}  // namespace
}  // namespace ps
