// The damage list and the ink records of a surface, without a window system.
#include "platform/damage.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::Circle;
using platform::DamageList;
using platform::InkRecords;
using platform::Rect;

// Copies the list into a vector so that a whole case compares with one ==. The comparison includes
// the order of the rectangles, so a change in how the list orders its entries fails these tests
// too.
std::vector<Rect> Listed(const DamageList& damage) {
    return {damage.Rects().begin(), damage.Rects().end()};
}

TEST(DamageList, ClipsAndMergesWhatTouches) {
    struct Case {
        const char* name;
        Rect client;
        std::vector<Rect> added;
        std::vector<Rect> expected;
    };
    const Rect client{0, 0, 100, 100};
    // In "a merge reaches further" the third rectangle joins the first as {0,0,20,30}, still 10
    // pixels short of the second. The fourth, at rows 25 to 29, misses the second by itself, but
    // widens the union to {0,0,31,30}, which overlaps the second and gives {0,0,40,30}. So a grown
    // rectangle has to be compared again with the rest. In the 16-bit case both far edges stop at
    // 32767 (32000 + 767, 32760 + 7), although the client reaches 40000.
    const Case cases[] = {
        {"inside", client, {{5, 5, 10, 10}}, {{5, 5, 10, 10}}},
        {"clipped to the client", client, {{-10, -10, 30, 30}}, {{0, 0, 20, 20}}},
        {"outside the client", client, {{100, 0, 10, 10}}, {}},
        {"empty", client, {{5, 5, 0, 10}, {5, 5, 10, -1}}, {}},
        {"shared edge", client, {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 20, 10}}},
        {"shared corner", client, {{0, 0, 10, 10}, {10, 10, 5, 5}}, {{0, 0, 15, 15}}},
        {"overlap", client, {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        {"a pixel apart", client, {{0, 0, 10, 10}, {11, 0, 5, 5}}, {{0, 0, 10, 10}, {11, 0, 5, 5}}},
        {"the same twice", client, {{5, 5, 10, 10}, {5, 5, 10, 10}}, {{5, 5, 10, 10}}},
        // The union of the first and third touches the second.
        {"a merge reaches further",
         client,
         {{0, 0, 10, 10}, {30, 0, 10, 10}, {10, 0, 10, 30}, {15, 25, 16, 5}},
         {{0, 0, 40, 30}}},
        {"16-bit coordinates",
         {0, 0, 40000, 40000},
         {{32000, 32760, 2000, 10}},
         {{32000, 32760, 767, 7}}},
    };
    for (const Case& c : cases) {
        DamageList damage;
        for (const Rect& r : c.added) {
            damage.Add(r, c.client);
        }
        EXPECT_EQ(Listed(damage), c.expected) << c.name;
        damage.Clear();
        EXPECT_TRUE(damage.Empty()) << c.name;
    }
}

// A frame that damages more than the list holds is repainted as one.
TEST(DamageList, PastTheCapEverythingBecomesOne) {
    const Rect client{0, 0, 2000, 100};
    DamageList damage;
    // Squares 5 wide at a step of 20 leave gaps of 15 pixels, so none merge and each takes an
    // entry of its own.
    for (int i = 0; i < static_cast<int>(platform::kMaxDamage); ++i) {
        damage.Add({20 * i, 10, 5, 5}, client);
    }
    ASSERT_EQ(damage.Rects().size(), platform::kMaxDamage);
    const Rect* storage = damage.Rects().data();
    damage.Add({1500, 50, 5, 5}, client);
    // The one rectangle is the bounding box of all: columns 0 to 1505, rows 10 to 55. The width
    // holds only while the last square of the loop ends by 1505, so a cap above 76 needs new
    // numbers here.
    EXPECT_EQ(Listed(damage), (std::vector<Rect>{{0, 10, 1505, 45}}));
    EXPECT_EQ(damage.Rects().data(), storage) << "reserved up front, never reallocated";
}

TEST(InkRecords, RememberWhatIsNotBackground) {
    const Circle a{10, 10, 6}, b{40, 10, 6}, c{10, 40, 6};
    struct Step {
        Circle shape;
        bool inBackground;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Circle> expected;
    };
    const Case cases[] = {
        {"drawn", {{a, false}, {b, false}}, {a, b}},
        {"drawn twice", {{a, false}, {a, false}}, {a}},
        {"erased", {{a, false}, {b, false}, {a, true}}, {b}},
        {"erased though never drawn", {{a, false}, {c, true}}, {a}},
        {"drawn again after erasing", {{a, false}, {a, true}, {a, false}}, {a}},
    };
    for (const Case& test : cases) {
        InkRecords ink;
        for (const Step& step : test.steps) {
            ink.Remember(step.shape, step.inBackground);
        }
        EXPECT_EQ(std::vector<Circle>(ink.Shapes().begin(), ink.Shapes().end()), test.expected)
            << test.name;
        EXPECT_FALSE(ink.Unknown()) << test.name;
    }
}

TEST(InkRecords, TooManyShapesMakeTheInkUnknownUntilCleared) {
    InkRecords ink;
    // The <= adds one shape more than fits. Each has its own Left, as a repeated shape would take
    // no new record.
    for (int i = 0; i <= static_cast<int>(platform::kMaxInkRecords); ++i) {
        ink.Remember({i, 0, 3}, false);
    }
    EXPECT_TRUE(ink.Unknown());
    EXPECT_EQ(ink.Shapes().size(), platform::kMaxInkRecords);
    // Erases a shape that was recorded. The one that found no room has Left equal to the cap and
    // is still unaccounted for.
    ink.Remember({0, 0, 3}, true);
    EXPECT_TRUE(ink.Unknown()) << "the shape not recorded may still be there";
    ink.Clear();
    EXPECT_FALSE(ink.Unknown());
    EXPECT_TRUE(ink.Shapes().empty());
}

// A thin arc may touch the right and bottom edges of its box: a shape whose
// box reaches into the image by that last column is kept.
TEST(InkRecords, ShapesCutOffWholeByASmallerImageAreForgotten) {
    struct Case {
        Circle shape;
        bool kept;
    };
    const Case cases[] = {
        {{10, 10, 6}, true},  {{45, 10, 4}, true}, {{50, 10, 4}, false},
        {{10, 50, 4}, false}, {{-5, 10, 5}, true}, {{-5, 10, 4}, false},
        {{10, -5, 4}, false}, {{-5, -5, 5}, true}, {{60, 60, 20}, false},
    };
    for (const Case& c : cases) {
        InkRecords ink;
        ink.Remember(c.shape, false);
        ink.KeepWithin({50, 50});
        EXPECT_EQ(ink.Shapes().size(), c.kept ? 1U : 0U)
            << c.shape.Left << "," << c.shape.Top << " diameter " << c.shape.Diameter;
    }
}

}  // namespace
