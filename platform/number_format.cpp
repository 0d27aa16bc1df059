#include "platform/number_format.h"

#include <algorithm>
#include <charconv>
#include <langinfo.h>
#include <locale.h>
#include <system_error>

namespace platform {
namespace {

std::string LocaleDecimalSeparator() {
    // newlocale reads the environment for LC_NUMERIC the same way setlocale
    // does, without touching the process-wide locale.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) {
        return ".";
    }
    std::string separator = nl_langinfo_l(RADIXCHAR, user);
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
