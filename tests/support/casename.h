// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tessaly::test {

// A parameterised case's name made of its description, as GoogleTest allows one: each word's
// letters and digits with its first letter in upper case, anything else left out ("no catching
// up" gives "NoCatchingUp", "5-Jan-05" gives "5Jan05"). Empty text gives "Empty".
inline std::string CaseName(std::string_view description) {
    std::string name;
    bool wordStart = true;
    for (const char c : description) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric) {
            wordStart = true;
            continue;
        }
        name += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    return name.empty() ? std::string("Empty") : name;
}

// The fourth argument of INSTANTIATE_TEST_SUITE_P that names every case after one of its text
// members: INSTANTIATE_TEST_SUITE_P(Edits, ForeignUnitsTest, Values(...), NameFrom<&EditCase::what>()).
template <auto Member>
struct NameFrom {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return CaseName(info.param.*Member);
    }
};

} // namespace tessaly::test
