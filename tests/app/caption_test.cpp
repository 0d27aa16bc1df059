// The caption: the frame rate, renewed every frame, in the decimal notation of
// the user's locale.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <stdlib.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/program_run.h"
#include "tests/support/locale.h"

namespace {

using apptest::FrameRateCaption;
using apptest::ProgramRun;
using testsupport::XServer;

TEST(ProgramCaptionTest, ShowsAPlausibleRateInBothNamesAndKeepsChanging) {
    XServer server(XServer::Options{.WindowManager = true});
    ProgramRun program(server);
    const auto first = program.WaitForCaption(FrameRateCaption());
    ASSERT_TRUE(first) << program.Caption();

    // A frame every 10 ms is about 100 per second. One sample can be far off
    // on a busy machine (a late frame, then one soon after it), so the
    // bounds hold for the best and the worst of the next few.
    std::string last = *first;
    std::string malformed;
    int changes = 0;
    double lowest = 1e9, highest = 0;
    const bool keepsChanging = testsupport::Eventually(
        [&] {
            const std::string caption = program.Caption();
            for (const std::string& name : {caption, program.WmName()}) {
                if (!std::regex_match(name, FrameRateCaption()) && malformed.empty()) {
                    malformed = name;
                }
            }
            if (caption != last && malformed.empty()) {
                ++changes;
                last = caption;
                lowest = std::min(lowest, apptest::CaptionRate(caption));
                highest = std::max(highest, apptest::CaptionRate(caption));
            }
            return changes >= 5;
        },
        std::chrono::seconds(10));
    EXPECT_EQ(malformed, "");
    EXPECT_TRUE(keepsChanging) << "the caption changed " << changes << " times";
    EXPECT_GT(highest, 50);
    EXPECT_LT(lowest, 150);
    EXPECT_EQ(program.Process().Output(), "");
}

// The caption shows the rate of about a hundred frames a second, yet goes to
// the server at most once a refresh of the screen (Xvfb's RandR gives no
// rate: 60 Hz), both names together; counted by the server's own times of
// the property changes.
TEST(ProgramCaptionTest, ReachesTheServerAtMostOnceARefresh) {
    constexpr std::chrono::milliseconds kWatched{2000};  // of the server's time
    XServer server(XServer::Options{.Width = 1920, .Height = 1080, .WindowManager = true});
    ProgramRun program(server);
    ASSERT_TRUE(program.WaitForCaption(FrameRateCaption())) << program.Caption();
    const testsupport::XClient watch(server.Display());
    const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(watch.Connection(), program.Window(), XCB_CW_EVENT_MASK, mask);
    watch.Sync();
    const xcb_atom_t netWmName = watch.Atom("_NET_WM_NAME");
    std::vector<std::uint32_t> times;  // of the _NET_WM_NAME changes, in ms
    int wmNames = 0;
    std::vector<std::string> captions;
    ASSERT_TRUE(testsupport::Eventually(
        [&] {
            watch.Sync();
            while (const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{
                xcb_poll_for_event(watch.Connection()), &std::free}) {
                if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
                    continue;
                }
                const auto* notify =
                    reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                if (notify->atom == netWmName) {
                    times.push_back(notify->time);
                } else if (notify->atom == XCB_ATOM_WM_NAME) {
                    ++wmNames;
                }
            }
            captions.push_back(program.Caption());
            return times.size() > 2 && times.back() - times.front() >= kWatched.count();
        },
        std::chrono::seconds(20)));
    const double seconds = (times.back() - times.front()) / 1000.0;
    EXPECT_LE(static_cast<double>(times.size() - 1) / seconds, 62);
    EXPECT_NEAR(wmNames, static_cast<int>(times.size()), 1);
    EXPECT_NEAR(apptest::MedianRate(captions, 0), 100, 15);
    EXPECT_EQ(program.Process().Output(), "");
}

// The server's times, in ms, of the window's _NET_WM_NAME changes, as a
// connection of the test's own is told of them.
class CaptionTimes {
  public:
    CaptionTimes(const std::string& display, xcb_window_t window)
        : watch_(display), name_(watch_.Atom("_NET_WM_NAME")) {
        const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_change_window_attributes(watch_.Connection(), window, XCB_CW_EVENT_MASK, mask);
        watch_.Sync();
    }

    // Those told of since the last call.
    std::vector<std::uint32_t> New() {
        watch_.Sync();
        std::vector<std::uint32_t> times;
        while (const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{
            xcb_poll_for_event(watch_.Connection()), &std::free}) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && notify->atom == name_) {
                times.push_back(notify->time);
            }
        }
        return times;
    }

  private:
    const testsupport::XClient watch_;
    xcb_atom_t name_;
};

// On Xorg with the dummy driver, whose RandR gives the modes' real rates: at
// 144 Hz two captions can reach the server a frame (10 ms) apart, which a
// 60 Hz refresh does not let them (but for the server's own lags on a busy
// machine); switched to 60 Hz while the program runs, they come at most 60
// a second, and at 144 Hz closer again. A mode of 0.1 Hz, which no screen
// has, leaves them at 60 Hz's pace, tens a second, where a pace taken from
// it would give one a second at most (the longest the pace waits): more
// than 5 a second tells the two apart on a busy machine whose frames lag.
// (75 Hz, a refresh longer than a frame, paces them as 60 Hz does, every
// other frame: the window's own period for it is checked in
// platform_tests.) Counted by the server's times of the changes, from a
// second after the first change since a switch on, as the changes before
// may have come before the program took the new mode.
TEST(ProgramCaptionTest, FollowsTheMonitorsRealRateAcrossASwitchOfMode) {
    if (const std::string problem = testsupport::XorgProblem(); !problem.empty()) {
        GTEST_SKIP() << problem;
    }
    constexpr std::uint32_t kRefreshAt60Ms = 16;  // 16.7, in the server's whole ms
    constexpr std::uint32_t kSettleMs = 1000, kCountedMs = 2000;
    XServer xorg(XServer::Options{.Width = 1024, .Height = 768, .RefreshRates = {144, 60}});
    ProgramRun program(xorg);
    ASSERT_TRUE(program.WaitForCaption(FrameRateCaption())) << program.Caption();
    CaptionTimes captions(xorg.Display(), program.Window());
    std::vector<std::uint32_t> times;  // since the last switch
    const auto switchTo = [&](double hertz) {
        xorg.SwitchRefreshRate(hertz);
        times.clear();
    };
    const auto more = [&] {
        const std::vector<std::uint32_t> next = captions.New();
        times.insert(times.end(), next.begin(), next.end());
    };
    // Whether two came closer than a 60 Hz refresh.
    const auto closer = [&] {
        more();
        return std::adjacent_find(times.begin(), times.end(), [](std::uint32_t a, std::uint32_t b) {
                   return b - a < kRefreshAt60Ms;
               }) != times.end();
    };
    // How many came in kCountedMs after kSettleMs, once they have.
    const auto counted = [&]() -> std::optional<std::ptrdiff_t> {
        EXPECT_TRUE(testsupport::Eventually(
            [&] {
                more();
                return !times.empty() && times.back() - times.front() > kSettleMs + kCountedMs;
            },
            std::chrono::seconds(20)));
        if (times.empty()) {
            return std::nullopt;
        }
        const auto from = std::lower_bound(times.begin(), times.end(), times.front() + kSettleMs);
        return std::lower_bound(from, times.end(), times.front() + kSettleMs + kCountedMs) - from;
    };
    constexpr double kSeconds = kCountedMs / 1000.0;

    EXPECT_TRUE(testsupport::Eventually(closer, std::chrono::seconds(20))) << "at 144 Hz";
    switchTo(60);
    const auto at60 = counted();
    ASSERT_TRUE(at60);
    EXPECT_LE(static_cast<double>(*at60) / kSeconds, 62) << "at 60 Hz";
    switchTo(144);
    EXPECT_TRUE(testsupport::Eventually(closer, std::chrono::seconds(20))) << "at 144 Hz again";
    switchTo(0.1);
    const auto atTenth = counted();
    ASSERT_TRUE(atTenth);
    EXPECT_GT(static_cast<double>(*atTenth) / kSeconds, 5) << "at 0.1 Hz";
    EXPECT_EQ(program.Process().Output(), "");
}

// The locale settings of a case; nullptr leaves a variable unset.
struct LocaleCase {
    const char* Name;
    const char *LcAll, *LcNumeric, *Lang;
    char Separator;
};

std::optional<std::string> Setting(const char* value) {
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// de_DE.UTF-8 writes 1,5; the tests build it into a directory of their own
// (LOCPATH), so they do not depend on the locales installed. C is built in.
const LocaleCase kLocaleCases[] = {
    {"CommaFromLcAll", "de_DE.UTF-8", nullptr, nullptr, ','},
    {"PointForAnUnknownLocale", "xx_YY.UTF-8", nullptr, nullptr, '.'},
    {"CommaFromLcNumeric", nullptr, "de_DE.UTF-8", nullptr, ','},
    {"LcAllOverridesLcNumeric", "C", "de_DE.UTF-8", nullptr, '.'},
    {"CommaFromLang", nullptr, nullptr, "de_DE.UTF-8", ','},
    {"LcNumericOverridesLang", nullptr, "C", "de_DE.UTF-8", '.'},
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.Name; }

class ProgramLocaleTest : public testing::TestWithParam<LocaleCase> {
  protected:
    static void SetUpTestSuite() { locale_ = new testsupport::CommaLocale(); }
    static void TearDownTestSuite() {
        delete locale_;
        locale_ = nullptr;
    }
    void SetUp() override {
        if (!locale_->Problem().empty()) {
            GTEST_SKIP() << locale_->Problem();
        }
    }

    static inline testsupport::CommaLocale* locale_ = nullptr;
    XServer server_;
};

TEST_P(ProgramLocaleTest, UsesTheDecimalSeparatorOfTheLocale) {
    const LocaleCase& c = GetParam();
    ProgramRun program(server_, {{"LOCPATH", locale_->Directory()},
                                 {"LC_ALL", Setting(c.LcAll)},
                                 {"LC_NUMERIC", Setting(c.LcNumeric)},
                                 {"LANG", Setting(c.Lang)}});
    const std::regex expected(std::string("^fps:[0-9]+\\") + c.Separator + "[0-9]$");
    const auto caption = program.WaitForCaption(expected);
    EXPECT_TRUE(caption) << "caption " << program.Caption() << ", output "
                         << program.Process().Output();
    EXPECT_TRUE(std::regex_match(program.WmName(), expected)) << program.WmName();
    // And it closes cleanly, whatever the locale.
    program.Client().SendDeleteWindow(program.Window());
    EXPECT_EQ(program.Process().Wait(apptest::kExitDeadline), 0);
    EXPECT_EQ(program.Process().Output(), "");
}

// A locale whose codeset is not UTF-8, with a separator outside ASCII
// (ISO-8859-1's middle dot, 0xB7): _NET_WM_NAME is UTF-8 (C2 B7), WM_NAME
// Latin-1, as ICCCM has STRING.
TEST(ProgramCaptionTest, Latin1LocaleGivesUtf8AndLatin1Names) {
    const testsupport::CompiledLocale locale(testsupport::kLatin1MiddleDot);
    if (!locale.Problem().empty()) {
        GTEST_SKIP() << locale.Problem();
    }
    XServer server;
    ProgramRun program(
        server, {{"LOCPATH", locale.Directory()}, {"LC_ALL", testsupport::kLatin1MiddleDot.Name}});
    const std::regex utf8("^fps:[0-9]+\xc2\xb7[0-9]$");
    ASSERT_TRUE(program.WaitForCaption(utf8))
        << "caption " << program.Caption() << ", output " << program.Process().Output();
    EXPECT_TRUE(std::regex_match(program.WmName(), std::regex("^fps:[0-9]+\xb7[0-9]$")))
        << program.WmName();
    const testsupport::XClient& client = program.Client();
    EXPECT_EQ(client.PropertyType(program.Window(), "_NET_WM_NAME"), client.Atom("UTF8_STRING"));
    EXPECT_EQ(client.PropertyType(program.Window(), "WM_NAME"), xcb_atom_t{XCB_ATOM_STRING});
    EXPECT_EQ(program.Process().Output(), "");
}

INSTANTIATE_TEST_SUITE_P(Locales, ProgramLocaleTest, testing::ValuesIn(kLocaleCases),
                         [](const testing::TestParamInfo<LocaleCase>& param) {
                             return std::string(param.param.Name);
                         });

}  // namespace
