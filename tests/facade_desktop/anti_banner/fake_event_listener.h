// A stand-in for the anti-banner event listener (0x7EFD0E22) that the host publishes: it keeps
// every plugin event it is given and answers 0. Any thread.
#pragma once

#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"
#include "wz/anti_banner/block_events.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace wz::tests::anti_banner {

struct PluginEventRecord
{
    std::u16string pageUrl;
    std::uint32_t processId = 0;
    std::uint32_t count = 0;

    friend bool operator==(const PluginEventRecord&, const PluginEventRecord&) = default;
    friend std::ostream& operator<<(std::ostream& out, const PluginEventRecord& event)
    {
        return out << '{' << std::string(event.pageUrl.begin(), event.pageUrl.end()) << ", " << event.processId << ", "
                   << event.count << '}';
    }
};

class FakeEventListener final : public host::HostObject<wz::anti_banner::IAntiBannerEventListener>
{
public:
    oxa::result_t OnBlockEvent(const wz::anti_banner::PluginBlockEvent& event) noexcept override
    {
        events.Add({std::u16string(event.pageUrl.view()), event.processId, event.count});
        return answer;
    }

    host::KeptRecords<PluginEventRecord> events;
    oxa::result_t answer = oxa::result::Ok;
};

} // namespace wz::tests::anti_banner
