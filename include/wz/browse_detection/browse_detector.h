// Which web categories the user is browsing (class 0x826DC30A). While a sink is registered the
// detector follows the browsers' web sessions, asks the cloud once for each new session's
// categories, and every five minutes tells each sink of every active session whose categories
// meet the sink's list. Sinks are called on a thread of the host's timer service. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::browse_detection {

inline constexpr oxa::clsid_t BrowseDetectorClassId = 0x826DC30A;

// Time between two reports: five minutes.
inline constexpr std::uint32_t ReportPeriodMs = 300000;

struct IBrowseDetectionSink : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x8F25D506;

    // Slot 3: `categories` ascending, each once: those of the session that the sink asked for.
    virtual oxa::result_t OnBrowse(const oxa::string16_t& url,
                                   const oxa::types::vector_t<std::uint32_t>& categories) noexcept = 0;
};

struct IBrowseDetector : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xF5BDC68A;

    // Slot 3: an empty list asks for every category. A sink registered already keeps its list.
    // A failure leaves the sink unregistered.
    virtual oxa::result_t RegisterSink(const oxa::types::vector_t<std::uint32_t>& categories,
                                       IBrowseDetectionSink* sink) noexcept = 0;
    // Slot 4: a sink may unregister from inside its own OnBrowse.
    virtual oxa::result_t UnregisterSink(IBrowseDetectionSink* sink) noexcept = 0;
};

} // namespace wz::browse_detection
