#include "platform/number_format.h"

#include <array>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/locale.h"

namespace {

struct Formatted {
    float value;
    const char* separator;
    const char* text;
};

class OneDecimal : public testing::TestWithParam<Formatted> {};

TEST_P(OneDecimal, FollowsThePattern) {
    const Formatted& c = GetParam();
    const platform::NumberFormat format(c.separator);
    // The longest text expected, for 3.4e38F, takes 41 bytes: 39 digits, the point and one
    // decimal. That leaves room for a sign and a two-byte separator.
    std::array<char, 48> buffer{};
    EXPECT_EQ(format.OneDecimal(c.value, buffer), c.text);
}

// 99.96 carries into the whole part, and -0.04 rounds to zero and loses its sign. 7.25 is exact in
// binary, so it is a true tie, and the 2 expected is the even neighbour.
INSTANTIATE_TEST_SUITE_P(
    Values, OneDecimal,
    testing::Values(Formatted{64.1F, ".", "64.1"}, Formatted{100.0F, ".", "100.0"},
                    Formatted{0.04F, ".", "0.0"}, Formatted{99.96F, ".", "100.0"},
                    Formatted{12345.67F, ".", "12345.7"},  // no grouping
                    Formatted{-3.14F, ".", "-3.1"}, Formatted{-0.04F, ".", "0.0"},
                    Formatted{64.1F, ",", "64,1"}, Formatted{7.25F, "\u066b", "7\u066b2"},
                    Formatted{3.4e38F, ".", "339999995214436424907732413799364296704.0"}));

// newlocale reads the environment, so each case sets it and restores it.
class LocaleEnvironment : public testing::Test {
  protected:
    void TearDown() override {
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG", "LOCPATH"}) {
            unsetenv(name);
        }
    }
};

TEST_F(LocaleEnvironment, UnknownOrMalformedLocaleFallsBackToThePoint) {
    for (const char* name : {"xx_YY.UTF-8", "de_DE.@@@", "/etc/passwd", ""}) {
        setenv("LC_ALL", name, 1);
        EXPECT_EQ(platform::NumberFormat().DecimalSeparator(), ".") << name;
    }
}

TEST_F(LocaleEnvironment, PosixLocaleUsesThePoint) {
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(platform::NumberFormat().DecimalSeparator(), ".");
}

// A decimal-comma locale compiled for the test into a directory of its own,
// since the machine may have none installed.
TEST_F(LocaleEnvironment, DecimalCommaLocaleAndItsPrecedence) {
    const testsupport::CommaLocale locale;
    if (!locale.Problem().empty()) {
        GTEST_SKIP() << locale.Problem();
    }
    setenv("LOCPATH", locale.Directory().c_str(), 1);

    struct Case {
        const char* all;
        const char* numeric;
        const char* lang;
        const char* separator;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", nullptr, nullptr, ","}, {nullptr, "de_DE.UTF-8", nullptr, ","},
        {nullptr, nullptr, "de_DE.UTF-8", ","}, {"C", "de_DE.UTF-8", nullptr, "."},  // LC_ALL wins
        {nullptr, "C", "de_DE.UTF-8", "."},  // LC_NUMERIC before LANG
    };
    for (const Case& c : cases) {
        // A null value removes the variable. Otherwise the second row would get its comma from the
        // first row's LC_ALL and prove nothing about LC_NUMERIC.
        const auto set = [](const char* name, const char* value) {
            value != nullptr ? setenv(name, value, 1) : unsetenv(name);
        };
        set("LC_ALL", c.all);
        set("LC_NUMERIC", c.numeric);
        set("LANG", c.lang);
        const platform::NumberFormat format;
        EXPECT_EQ(format.DecimalSeparator(), c.separator)
            << (c.all ? c.all : "-") << " " << (c.numeric ? c.numeric : "-") << " "
            << (c.lang ? c.lang : "-");
        std::array<char, 48> buffer{};
        EXPECT_EQ(format.OneDecimal(99.5F, buffer), std::string("99") + c.separator + "5");
    }
}

// A separator outside ASCII in a codeset that is not UTF-8 (ISO-8859-1's
// 0xB7, a middle dot) comes in UTF-8, as every caption is written.
TEST_F(LocaleEnvironment, SeparatorOfALatin1LocaleComesInUtf8) {
    const testsupport::CompiledLocale locale(testsupport::kLatin1MiddleDot);
    if (!locale.Problem().empty()) {
        GTEST_SKIP() << locale.Problem();
    }
    setenv("LOCPATH", locale.Directory().c_str(), 1);
    setenv("LC_NUMERIC", testsupport::kLatin1MiddleDot.Name, 1);
    const platform::NumberFormat format;
    EXPECT_EQ(format.DecimalSeparator(), "\u00b7");
    std::array<char, 48> buffer{};
    EXPECT_EQ(format.OneDecimal(99.5F, buffer), "99\u00b75");
}

}  // namespace
