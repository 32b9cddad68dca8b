// How the facade's verdicts show in the messages of failed expectations.
#pragma once

#include "wz/categorization/facade.h"

#include <cstdint>
#include <ostream>

namespace wz::categorization::web_content_categorizer_facade {

// The reason is an int8, which a stream would write as a character; the cast makes it a number.
inline void PrintTo(const CategoryEntry& entry, std::ostream* out)
{
    *out << '{' << entry.category << ", " << static_cast<std::int32_t>(entry.reason) << '}';
}

// Has to stay in the namespace of the facade's types, since gtest finds it by argument-dependent
// lookup.
inline void PrintTo(const Verdict& verdict, std::ostream* out)
{
    *out << "{whitelisted";
    for (const WhitelistReason reason : verdict.whitelistedReasons) {
        *out << ' ' << static_cast<std::int32_t>(reason);
    }
    *out << "; conclusive";
    for (const CategoryEntry& entry : verdict.conclusiveCategories) {
        *out << ' ';
        PrintTo(entry, out);
    }
    *out << "; possible";
    for (const CategoryEntry& entry : verdict.possibleCategories) {
        *out << ' ';
        PrintTo(entry, out);
    }
    *out << '}';
}

inline void PrintTo(const OptionalVerdict& verdict, std::ostream* out)
{
    // The contents are printed even for an absent verdict, so entries left behind without the flag
    // show up in the message.
    if (verdict.present == 0) {
        *out << "absent ";
    }
    PrintTo(verdict.verdict, out);
}

} // namespace wz::categorization::web_content_categorizer_facade
