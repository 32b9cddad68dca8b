// Converts values of one kind into another by a table of (input, output) pairs, searched in
// order: the first pair whose input matches gives the output. An input without a pair throws
// oxa::RuntimeError "Invalid argument". Built once and read by any thread.
#pragma once

#include "internal/oxa/exception.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace wz::helpers {

template <class In, class Out>
class EnumConverter
{
public:
    using Pair = std::pair<In, Out>;

    EnumConverter(std::initializer_list<Pair> pairs) : m_pairs(pairs)
    {}

    Out Convert(const In& input) const
    {
        for (const auto& [from, to] : m_pairs) {
            if (from == input) {
                return to;
            }
        }
        throw oxa::RuntimeError(u"Invalid argument");
    }

private:
    std::vector<Pair> m_pairs;
};

} // namespace wz::helpers
