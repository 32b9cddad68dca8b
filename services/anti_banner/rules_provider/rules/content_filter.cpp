/*
 * Turns content masks and destination types into text, as in the trace of a found rule. A bit's
 * position is its index in the name table, so the table must keep the order of the ContentFilter
 * values.
 */
#include "services/anti_banner/rules_provider/rules/content_filter.h"

#include <array>
#include <bit>
#include <cstddef>

namespace wz::anti_banner::rule_processing {
namespace {

// The names of the mask bits, from 0x0001 upwards.
constexpr std::array<const char*, 16> BitNames = {
    "Script",         "Stylesheet",  "ObjectSubrequest",
    "Image",          "Object",      "Subdocument",
    "XmlHttpRequest", "Media",       "Font",
    "Ping",           "Popup",       "Other",
    "Document",       "ElementHide", "GenericHide",
    "GenericBlock",
};

constexpr const char* NoBitName = "None";
constexpr char NameSeparator = ',';

} // namespace

std::string ContentFilterNames(ContentMask mask)
{
    if (mask == 0) {
        return NoBitName;
    }
    std::string names;
    for (std::size_t bit = 0; bit < BitNames.size(); ++bit) {
        // For 0x0009, bits 0 and 3 pass this test and the result is "Script,Image".
        if ((mask & (1U << bit)) == 0) {
            continue;
        }
        if (!names.empty()) {
            names += NameSeparator;
        }
        names += BitNames[bit];
    }
    return names;
}

const char* ContentFilterName(ContentMask bit) noexcept
{
    // Zero fails this test too: its countr_zero would be 16, one past the table's end.
    if (!std::has_single_bit(bit)) {
        return NoBitName;
    }
    return BitNames[static_cast<std::size_t>(std::countr_zero(bit))];
}

const char* DestinationTypeName(DestinationType destination) noexcept
{
    switch (destination) {
    case DestinationType::AllRequests:
        return "AllRequests";
    case DestinationType::SameHostRequests:
        return "SameHostRequests";
    case DestinationType::ThirdPartyRequests:
        return "ThirdPartyRequests";
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return "Unknown";
}

} // namespace wz::anti_banner::rule_processing
