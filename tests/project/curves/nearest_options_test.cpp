// A curve asked for by a file, taken as the page can show it: the nearest
// option at each point, then the "нет" rule, with every difference listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "project/curves/angle_tables.h"
#include "project/curves/curve_file.h"
#include "project/curves/nearest_options.h"

using namespace project;

namespace project {

// A change as the failure messages show it.
void PrintTo(const CurveChange& change, std::ostream* out)
{
    *out << g_SpeedPoints[change.point].rpm << ": " << change.asked << " -> " << change.taken
         << (change.byNoneRule ? " (by the rule)" : "");
}

}  // namespace project

namespace {

using Texts = std::array<const char*, kSpeedPointCount>;

// The curve that a file with these angles asks for (1000 rpm first).
AskedCurve Asked(const Texts& angles)
{
    std::string file = "об/мин;УОЗ\n";
    for (int p = 0; p < kSpeedPointCount; ++p)
        file += std::to_string(g_SpeedPoints[p].rpm) + ";" + angles[p] + "\n";
    platform::Expected<AskedCurve> asked = ParseCurveFile(file);
    EXPECT_TRUE(asked) << asked.error();
    return asked ? *asked : AskedCurve{};
}

std::array<std::string, kSpeedPointCount> Labels(const std::array<int, kSpeedPointCount>& angleIndex)
{
    std::array<std::string, kSpeedPointCount> labels;
    for (int p = 0; p < kSpeedPointCount; ++p)
        labels[p] = g_SpeedPoints[p].labels[angleIndex[p]];
    return labels;
}

enum { k1000, k2000, k3000, k4000, k5000, k6000, k7000, k8000, k10000 };

struct Changed {
    int point;
    bool byNoneRule;
};

struct Case {
    const char* what;
    Texts asked;
    Texts taken;
    std::vector<Changed> changed;
    std::optional<int> preset;
};

// clang-format off
const Case kCases[] = {
    {"between two options; halfway goes to the smaller advance, also where binary fractions lean the other way",
     {"3.45", "19.9", "30", "35.1", "38.2", "40.70", "40", "нет", "нет"},
     {"3.3", "20.2", "29.5", "35.1", "38.2", "40.7", "40.0", "нет", "нет"},
     {{k1000, false}, {k2000, false}, {k3000, false}}, std::nullopt},
    {"a little beyond the ends of the lists; a number below the list is its smallest angle, never нет",
     {"-5", "39", "0", "-0.0", "-2", "30", "30", "30", "46"},
     {"-1.5", "35.4", "0.0", "0.0", "0.0", "30.0", "30.0", "28.6", "42.4"},
     {{k1000, false}, {k2000, false}, {k5000, false}, {k8000, false}, {k10000, false}}, std::nullopt},
    {"нет forces every faster point, an angle or not",
     {"3.3", "19.5", "30.5", "35.1", "нет", "31", "нет", "20", "нет"},
     {"3.3", "19.5", "30.5", "35.1", "нет", "нет", "нет", "нет", "нет"},
     {{k6000, true}, {k8000, true}}, std::nullopt},
    {"нет at 8000 only",
     {"7.6", "12.3", "15.3", "17.6", "18.2", "19.3", "20.0", "нет", "21.2"},
     {"7.6", "12.3", "15.3", "17.6", "18.2", "19.3", "20.0", "нет", "нет"},
     {{k10000, true}}, std::nullopt},
    {"more digits than a double tells apart: the angle they round to",
     {"3.30000000000000001", "19.49999999999999999", "30.5", "35.1", "38.2", "40.7", "40.0", "нет", "нет"},
     {"3.3", "19.5", "30.5", "35.1", "38.2", "40.7", "40.0", "нет", "нет"},
     {}, 1},
    {"taken onto a preset's options",
     {"2.3", "12.3", "21.8", "26.3", "27.3", "27.9", "27.5", "нет", "нет"},
     {"2.2", "12.3", "21.8", "26.3", "27.3", "27.9", "27.5", "нет", "нет"},
     {{k1000, false}}, 0},
};
// clang-format on

}  // namespace

TEST(NearestOptions, TakeTheNearestAngleOfEachListThenTheNoneRuleAndListEveryDifference)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const TakenCurve taken = TakeNearestOptions(Asked(c.asked));
        const std::array<std::string, kSpeedPointCount> labels = Labels(taken.angleIndex);
        for (int p = 0; p < kSpeedPointCount; ++p)
            EXPECT_EQ(labels[p], c.taken[p]) << g_SpeedPoints[p].rpm;
        EXPECT_EQ(taken.preset, c.preset);
        ASSERT_EQ(taken.changes.size(), c.changed.size());
        for (std::size_t i = 0; i < c.changed.size(); ++i) {
            const CurveChange& change = taken.changes[i];
            const int p = c.changed[i].point;
            SCOPED_TRACE(g_SpeedPoints[p].rpm);
            EXPECT_EQ(change, (CurveChange{p, Asked(c.asked)[p].text, c.taken[p], c.changed[i].byNoneRule}));
        }
    }
}

TEST(NearestOptions, OneMessageListsEachChangeAsAskedArrowTakenAndSaysWhyForTheNoneRule)
{
    const Case& c = kCases[2];
    const std::string message = CurveChangesMessage("curve.csv", TakeNearestOptions(Asked(c.asked)).changes);
    for (const char* part : {"«curve.csv»", "\n6000 об/мин: 31 → нет (на 5000 об/мин уже «нет»)",
                             "\n8000 об/мин: 20 → нет (на 7000 об/мин уже «нет»)"})
        EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
    for (const char* unchanged : {"\n5000 об/мин:", "\n7000 об/мин:", "\n10000 об/мин:"})
        EXPECT_EQ(message.find(unchanged), std::string::npos) << unchanged << " in " << message;
    // A number a little beyond its list is taken as the list's end and said so.
    const std::string beyond = CurveChangesMessage("curve.csv", TakeNearestOptions(Asked(kCases[1].asked)).changes);
    EXPECT_NE(beyond.find("\n2000 об/мин: 39 → 35.4 (ближайший из возможных)"), std::string::npos) << beyond;
}

// An angle is taken as the nearest option up to kFarthestBeyondOptions past
// either end of its point's list, and is far beyond it after that; "нет" is
// no end of a list.
TEST(NearestOptions, AnAngleIsFarOnlyMoreThanTheMarginBeyondTheEndsOfItsList)
{
    constexpr double kJust = 0.01;
    for (int p = 0; p < kSpeedPointCount; ++p) {
        SCOPED_TRACE(g_SpeedPoints[p].rpm);
        std::vector<double> angles;
        for (const char* label : g_SpeedPoints[p].labels)
            if (std::string(label) != "нет")
                angles.push_back(std::stod(label));
        const double lowest = *std::ranges::min_element(angles), highest = *std::ranges::max_element(angles);
        EXPECT_FALSE(IsFarBeyondOptions(p, lowest - kFarthestBeyondOptions + kJust));
        EXPECT_FALSE(IsFarBeyondOptions(p, highest + kFarthestBeyondOptions - kJust));
        EXPECT_TRUE(IsFarBeyondOptions(p, lowest - kFarthestBeyondOptions - kJust));
        EXPECT_TRUE(IsFarBeyondOptions(p, highest + kFarthestBeyondOptions + kJust));
        EXPECT_EQ(std::stod(OptionSpan(p).first), lowest);
        EXPECT_EQ(std::stod(OptionSpan(p).second), highest);
    }
}
