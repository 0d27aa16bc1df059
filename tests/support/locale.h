// Locales for the tests, since the machine may have none installed: built
// with localedef from Debian's sources into a temporary directory, to be
// found through LOCPATH.
#pragma once

#include <string>

namespace testsupport {

// What a locale is built from: a source in /usr/share/i18n/locales, a
// character map, and a decimal separator of the test's own (a localedef
// symbol such as "<U00B7>") or the source's.
struct LocaleRecipe {
    const char* Name;  // as LC_ALL names it
    const char* Source;
    const char* Charmap;
    const char* DecimalPoint = nullptr;
};

// Writes 1,5 in UTF-8.
inline constexpr LocaleRecipe kDecimalComma{"de_DE.UTF-8", "de_DE", "UTF-8"};
// Writes 1\xb75 (U+00B7, a middle dot) in a codeset that is not UTF-8.
inline constexpr LocaleRecipe kLatin1MiddleDot{"en_US.ISO-8859-1", "en_US", "ISO-8859-1",
                                               "<U00B7>"};

class CompiledLocale {
  public:
    explicit CompiledLocale(const LocaleRecipe& recipe);
    CompiledLocale(const CompiledLocale&) = delete;
    CompiledLocale& operator=(const CompiledLocale&) = delete;
    ~CompiledLocale();

    // The directory for LOCPATH; empty when the locale could not be built.
    const std::string& Directory() const { return directory_; }
    // Why it could not be built, for GTEST_SKIP; empty when it was.
    const std::string& Problem() const { return problem_; }

  private:
    std::string directory_;
    std::string problem_;
};

// The decimal-comma locale most tests use.
class CommaLocale : public CompiledLocale {
  public:
    static constexpr const char* kName = kDecimalComma.Name;
    CommaLocale() : CompiledLocale(kDecimalComma) {}
};

}  // namespace testsupport
