// Numbers as the user's locale writes them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace platform {

class NumberFormat {
  public:
    // The decimal separator of the user's locale, read once from LC_ALL,
    // LC_NUMERIC and LANG as the C library reads them, in UTF-8 whatever
    // the locale's codeset. A locale that is not installed or not well
    // formed, or a separator its codeset cannot read, gives the point.
    NumberFormat();
    // A separator in UTF-8.
    explicit NumberFormat(std::string_view decimalSeparator);

    std::string_view DecimalSeparator() const { return separator_; }

    // The value rounded to one decimal, with at least one digit before the
    // separator, no grouping and a minus sign for negatives ("#0.0").
    // Writes into out, which needs room for 48 characters, and allocates
    // nothing. Returns the text written.
    std::string_view OneDecimal(float value, std::span<char> out) const;

  private:
    std::string separator_;
};

}  // namespace platform
