// The browse detector's sinks and their category lists, and the sink that hands one report on to
// each of them. A report reaches every sink registered when it starts, in the order of the sinks'
// addresses: a sink with an empty list gets the report as it is, any other sink only the
// categories it shares with its list, and nothing when they share none. A sink's failure is traced
// and touches no other sink. No lock is held while a sink runs, so a sink may register or
// unregister sinks from inside its report; one that goes meanwhile still gets the report under
// way. Any thread.
#pragma once

#include "facade_desktop/browse_detector/sink_registrar.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/browse_detection/browse_detector.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace wz::browse_detection {

class DetectionDispatcher : public IBrowseDetectionSink,
                            public ISinkRegistrar,
                            public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                            oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IBrowseDetectionSink, ISinkRegistrar>;

    explicit DetectionDispatcher(oxa::IServiceLocator* locator);

    // `categories` ascending, each once.
    oxa::result_t OnBrowse(const oxa::string16_t& url,
                           const oxa::types::vector_t<std::uint32_t>& categories) noexcept override;

    oxa::result_t Register(const oxa::types::vector_t<std::uint32_t>& categories, IBrowseDetectionSink* sink,
                           bool* first) noexcept override;
    oxa::result_t Unregister(IBrowseDetectionSink* sink, bool* last) noexcept override;

private:
    struct Registration
    {
        oxa::objptr_t<IBrowseDetectionSink> sink;
        // Ascending; duplicates kept. Empty: every category.
        std::vector<std::uint32_t> filter;
    };

    std::mutex m_mutex;
    // By the sinks' addresses.
    std::map<IBrowseDetectionSink*, Registration> m_registrations;
};

} // namespace wz::browse_detection
