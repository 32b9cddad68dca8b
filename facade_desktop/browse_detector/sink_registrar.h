// The browse detector's registry of sinks, as the detector drives it: each sink with the
// categories it asked for. The detector subscribes when the first sink comes and unsubscribes when
// the last one goes, so both calls say whether the registry was empty before, or is empty after.
// Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/vector.h"
#include "wz/browse_detection/browse_detector.h"

#include <cstdint>

namespace wz::browse_detection {

struct ISinkRegistrar : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x5AA0FFF2;

    // Slot 3: `*first` tells whether no sink was registered before. A sink registered already keeps
    // its list.
    virtual oxa::result_t Register(const oxa::types::vector_t<std::uint32_t>& categories, IBrowseDetectionSink* sink,
                                   bool* first) noexcept = 0;
    // Slot 4: `*last` tells whether the registry is empty now; it is left alone for a sink that is
    // not registered.
    virtual oxa::result_t Unregister(IBrowseDetectionSink* sink, bool* last) noexcept = 0;
};

} // namespace wz::browse_detection
