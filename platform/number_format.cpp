#include "platform/number_format.h"

#include <algorithm>
#include <charconv>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <system_error>

namespace platform {
namespace {

// The locale's text in UTF-8, which every caption is written in; empty when
// the codeset is unknown to iconv or the text is not valid in it.
std::string ToUtf8(const std::string& text, const char* codeset) {
    const iconv_t converter = iconv_open("UTF-8", codeset);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return {};
    }
    // A UTF-8 character is at most four bytes for each byte of any codeset.
    std::string converted(4 * text.size(), '\0');
    std::string input = text;
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = converted.data();
    std::size_t outLeft = converted.size();
    const bool whole =
        iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) &&
        iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!whole) {
        return {};
    }
    converted.resize(converted.size() - outLeft);
    return converted;
}

std::string LocaleDecimalSeparator() {
    // newlocale reads the environment for LC_NUMERIC the same way setlocale
    // does, without touching the process-wide locale.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) {
        return ".";
    }
    // The separator is written in the codeset of the LC_NUMERIC locale
    // (LC_CTYPE may name another, or none).
    std::string separator =
        ToUtf8(nl_langinfo_l(RADIXCHAR, user), nl_langinfo_l(_NL_NUMERIC_CODESET, user));
    freelocale(user);
    return separator.empty() ? "." : separator;
}

}  // namespace

NumberFormat::NumberFormat() : separator_(LocaleDecimalSeparator()) {}

NumberFormat::NumberFormat(std::string_view decimalSeparator) : separator_(decimalSeparator) {}

std::string_view NumberFormat::OneDecimal(float value, std::span<char> out) const {
    // Longest float with one decimal: a sign, 39 digits, the point, 1 digit.
    char digits[48];
    const auto [end, error] =
        std::to_chars(std::begin(digits), std::end(digits), value, std::chars_format::fixed, 1);
    if (error != std::errc{}) {
        return {};
    }
    std::string_view text(digits, static_cast<std::size_t>(end - digits));
    // A value that rounds to zero is shown without a sign.
    if (text == "-0.0") {
        text.remove_prefix(1);
    }

    std::size_t length = 0;
    const auto append = [&](std::string_view part) {
        const std::size_t room = out.size() - length;
        const std::size_t count = std::min(room, part.size());
        std::copy_n(part.begin(), count, out.begin() + static_cast<std::ptrdiff_t>(length));
        length += count;
    };
    const std::size_t point = text.find('.');
    append(text.substr(0, point));
    if (point != std::string_view::npos) {
        append(separator_);
        append(text.substr(point + 1));
    }
    return {out.data(), length};
}

}  // namespace platform
