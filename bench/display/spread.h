// A figure over the rounds: its median with the least and the most, and
// how the tables print it ("12.3 [11.9-13.0]").
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Spread {
    double Median = 0, Min = 0, Max = 0;
};

inline Spread Of(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// One field of every round.
template <class Cost, class Field>
Spread Of(const std::vector<Cost>& rounds, Field field) {
    std::vector<double> values;
    values.reserve(rounds.size());
    for (const Cost& cost : rounds) {
        values.push_back(field(cost));
    }
    return Of(std::move(values));
}

// In a field of the given width, with at least one space before it, so
// that a wide figure stays apart.
inline std::string Format(const Spread& s, int decimals, int width = 20) {
    std::array<char, 96> text{};
    const int length = std::snprintf(text.data(), text.size(), "%.*f [%.*f-%.*f]", decimals,
                                     s.Median, decimals, s.Min, decimals, s.Max);
    std::string out(text.data(), static_cast<std::size_t>(std::max(0, length)));
    out.insert(0, static_cast<std::size_t>(std::max(1, width - static_cast<int>(out.size()))), ' ');
    return out;
}

}  // namespace bench
