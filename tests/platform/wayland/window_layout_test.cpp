// The Wayland window's layout for a sequence of configures, scales and
// decorations, without a compositor.
#include "platform/wayland/window_layout.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::Rect;
using platform::Size;
using platform::wayland::Configuration;
using platform::wayland::WindowLayout;

constexpr Size kDesigned{932, 742};  // the program's client size at 96 dpi
constexpr int kWhole = 120;          // scale 1, in 120ths

// One configure as the window lays it out.
struct Step {
    Configuration Configure;
    bool Own = false;  // the program's own decorations
    int Scale = kWhole;
};

Configuration Restored(int width = 0, int height = 0) { return {.Width = width, .Height = height}; }
Configuration Maximised(int width, int height) {
    return {.Width = width, .Height = height, .Maximised = true};
}

struct Case {
    const char* Name;
    std::vector<Step> Steps;
    Size Geometry;  // logical, the last step's
    Rect Content;   // likewise
    Size Device;    // the content's, in the output's pixels
};

// The window's surface spans the geometry; the content starts at the device
// row the bar ends in.
TEST(WindowLayout, ContentStartsBelowTheBarInTheWindowsSurface) {
    struct TopCase {
        const char* Name;
        bool Own;
        int Scale;
        int Top;  // device rows above the content
    };
    const TopCase cases[] = {
        {"no bar", false, 150, 0}, {"at 1", true, 120, 30},    {"at 1.25", true, 150, 37},
        {"at 1.5", true, 180, 45}, {"at 1.75", true, 210, 52}, {"at 2", true, 240, 60},
    };
    for (const TopCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WindowLayout layout(kDesigned);
        layout.LayOut(Maximised(1001, 601), c.Own, c.Scale);
        EXPECT_EQ(layout.ContentTop(), c.Top);
        const int geometry = (601 * c.Scale + 60) / 120;  // rounded, halves up
        EXPECT_EQ(layout.Device().H, geometry - c.Top) << "the rest of the surface";
    }
}

TEST(WindowLayout, SizeForEachSequenceOfConfigures) {
    const Case cases[] = {
        {"designed, undecorated", {{Restored()}}, {932, 742}, {0, 0, 932, 742}, {932, 742}},
        {"designed, the bar above the content",
         {{Restored(), true}},
         {932, 772},
         {0, 30, 932, 742},
         {932, 742}},
        {"designed at scale 2",
         {{Restored(), false, 240}},
         {932, 742},
         {0, 0, 932, 742},
         {1864, 1484}},
        {"maximised: the compositor's size, less the bar",
         {{Maximised(1280, 800), true}},
         {1280, 800},
         {0, 30, 1280, 770},
         {1280, 770}},
        {"one side configured, the other the window's",
         {{Restored(600, 0)}},
         {600, 742},
         {0, 0, 600, 742},
         {600, 742}},
        {"a size the user gave is kept for a configure of none",
         {{Restored(600, 400)}, {Restored()}},
         {600, 400},
         {0, 0, 600, 400},
         {600, 400}},
        {"restored from maximised to the size before",
         {{Restored(600, 400), true}, {Maximised(1280, 800), true}, {Restored(), true}},
         {600, 400},
         {0, 30, 600, 370},
         {600, 370}},
        {"a change of decorations starts from the design",
         {{Restored(600, 400)}, {Restored(), true}},
         {932, 772},
         {0, 30, 932, 742},
         {932, 742}},
        {"maximised at 1.5: the compositor's size, halves rounded up",
         {{Maximised(796, 473), false, 180}},
         {796, 473},
         {0, 0, 796, 473},
         {1194, 710}},
        {"tiled at 1.25: the compositor's size",
         {{{.Width = 1198, .Height = 706, .Tiled = true}, false, 150}},
         {1198, 706},
         {0, 0, 1198, 706},
         {1498, 883}},
        // Where the window chooses, whole device pixels: a multiple of 4
        // logical pixels at 1.25 and 1.75, of 2 at 1.5.
        {"restored at 1.25: whole, smaller than configured",
         {{Restored(1198, 706), false, 150}},
         {1196, 704},
         {0, 0, 1196, 704},
         {1495, 880}},
        {"restored at 1.75",
         {{Restored(1002, 605), false, 210}},
         {1000, 604},
         {0, 0, 1000, 604},
         {1750, 1057}},
        {"floating at 1.5",
         {{Restored(796, 473), false, 180}},
         {796, 472},
         {0, 0, 796, 472},
         {1194, 708}},
        // With the bar, the geometry is whole: the window's surface spans it.
        {"designed at 1.25, the bar above the content",
         {{Restored(), true, 150}},
         {932, 772},
         {0, 30, 932, 742},
         {1165, 928}},
        {"restored at 1.25 with the bar: the geometry whole",
         {{Restored(1198, 706), true, 150}},
         {1196, 704},
         {0, 30, 1196, 674},
         {1495, 843}},
        {"restored from maximised at 1.75, to whole",
         {{Maximised(1001, 601), true, 210}, {Restored(), true, 210}},
         {932, 772},
         {0, 30, 932, 742},
         {1631, 1299}},
        {"a change of scale rounds the size asked for afresh",
         {{Restored(1198, 706), false, 150}, {Restored(), false, 180}, {Restored(), false, 150}},
         {1196, 704},
         {0, 0, 1196, 704},
         {1495, 880}},
        {"at 1.5 after 1.25: the size asked for, not the one rounded for 1.25",
         {{Restored(1198, 706), false, 150}, {Restored(), false, 180}},
         {1198, 706},
         {0, 0, 1198, 706},
         {1797, 1059}},
        {"narrower than a step: kept",
         {{Restored(3, 3), false, 150}},
         {3, 3},
         {0, 0, 3, 3},
         {4, 4}},
        {"beyond any buffer: as wide as one content row under the bar allows",
         {{Restored(20000000, 800), true}},
         {17318416, 31},
         {0, 30, 17318416, 1},
         {17318416, 1}},
        {"a size too small for the bar: all content",
         {{Restored(100, 20), true}},
         {100, 20},
         {0, 0, 100, 20},
         {100, 20}},
        {"one pixel, maximised", {{Maximised(1, 1), true}}, {1, 1}, {0, 0, 1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WindowLayout layout(kDesigned);
        for (const Step& step : c.Steps) {
            layout.Configured();
            layout.LayOut(step.Configure, step.Own, step.Scale);
        }
        EXPECT_EQ(layout.Decorations().Geometry.Size(), c.Geometry);
        EXPECT_EQ(layout.Decorations().Content, c.Content);
        EXPECT_EQ(layout.Device(), c.Device);
    }
}

// A buffer that could not be made: a restored window larger than designed
// goes back to the design until the next configure; one the compositor
// holds the size of, or one no larger than designed, cannot shrink.
TEST(WindowLayout, ShrinksToTheDesignOnlyWhereTheWindowChoosesItsSize) {
    struct ShrinkCase {
        const char* Name;
        Configuration Configure;
        bool Shrinks;
        Size Shrunk;  // at scale 2, until the next configure
    };
    const ShrinkCase cases[] = {
        {"restored, larger", Restored(3000, 2000), true, {1864, 1484}},
        {"restored, wider only", Restored(3000, 700), true, {1864, 1400}},
        {"restored, designed", Restored(), false, {1864, 1484}},
        {"maximised", Maximised(3000, 2000), false, {6000, 4000}},
        {"tiled", {.Width = 3000, .Height = 2000, .Tiled = true}, false, {6000, 4000}},
        {"fullscreen", {.Width = 3000, .Height = 2000, .Fullscreen = true}, false, {6000, 4000}},
    };
    for (const ShrinkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WindowLayout layout(kDesigned);
        layout.LayOut(c.Configure, false, 240);
        const Size before = layout.Device();
        ASSERT_EQ(layout.ShrinkToDesign(), c.Shrinks);
        layout.LayOut(c.Configure, false, 240);
        EXPECT_EQ(layout.Device(), c.Shrunk);
        layout.Configured();
        layout.LayOut(c.Configure, false, 240);
        EXPECT_EQ(layout.Device(), before) << "after the next configure";
    }
}

}  // namespace
