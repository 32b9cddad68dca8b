// Several posters at once on one converter: first descriptions of the system, digests added and
// asked for, and the sender, all from many threads. Run under ThreadSanitizer as well.
#include "internal/platform/os_description.h"
#include "services/webnetstat/statistics/threat_stat_packets.h"
#include "statistics_test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace {

using oxa::platform::NtVersion;
using pnx_threat_stat::PnxWavDetectInfo;

// Six threads give each event of `thread % 3`, that is 1, 2 and 3, to two threads.
constexpr int Threads = 6;
constexpr int RecordsPerThread = 40;

TEST(StatisticsConcurrency, PostersShareTheConverterAndTheSystemIsAskedOnce)
{
    std::atomic<int> queries = 0;
    // Installed before the host exists and removed after it is gone, so no post sees the real
    // system. The counter is atomic because whichever thread posts first may run the query.
    const oxa::platform::OsDescriptionOverride windows7(
        [&](NtVersion& version) {
            ++queries;
            version = {.major = 6, .minor = 1, .platformId = oxa::platform::NtPlatform, .productType = 1};
            return oxa::result::Ok;
        },
        [] { return std::uint16_t{9}; }, {});
    wz::tests::StatisticsHost host;

    std::atomic<bool> go = false;
    std::vector<std::thread> posters;
    posters.reserve(Threads);
    for (int thread = 0; thread < Threads; ++thread) {
        posters.emplace_back([&, thread] {
            // Threads wait here until all have been started, so that the first posts, which need
            // the system text, compete with each other.
            while (!go) {
                std::this_thread::yield();
            }
            for (int index = 0; index < RecordsPerThread; ++index) {
                // All threads use the same five URLs, so equal texts are asked for again and again
                // while others are being added.
                const std::string url = "http://host" + std::to_string(index % 5) + ".example.com/";
                webnetstat::CloudAntiMalwareStat detection;
                detection.url = oxa::string8_t(url.c_str());
                host.Post(detection);
                webnetstat::WebNetStatUrlFltStat filter;
                filter.componentId = 1;
                // Component 1 turns each of the events 1 to 3 into a packet, so no post is dropped
                // and the total below is exact.
                filter.typeId = 1 + static_cast<std::uint32_t>(thread % 3);
                filter.url = detection.url;
                host.Post(filter);
            }
        });
    }
    go = true;
    for (auto& poster : posters) {
        poster.join();
    }

    const auto sent = host.sender.TakeSent();
    // Two records per turn: 2 * 6 * 40 = 480 packets, with none lost or doubled.
    EXPECT_EQ(sent.size(), std::size_t{2} * Threads * RecordsPerThread);
    EXPECT_EQ(queries, 1);
    for (const auto& packet : sent) {
        // Only detection packets have the header with the system text; the object is cast once its
        // descriptor has proved its type.
        if (packet.packet.Descriptor() == oxa::ser::DescriptorOf<PnxWavDetectInfo>()) {
            const auto& detection = *static_cast<const PnxWavDetectInfo*>(packet.packet.Object());
            EXPECT_EQ(std::string(detection.hdr.os_version.view()), "7 x64 Edition");
        }
    }
}

} // namespace
