// The host of the statistics tests: the stand-in host's core services, its statistics sender and
// URL normalization service, and a converter made with them, as the statistics client makes it.
#pragma once

#include "app_core/url_normalization_service.h"
#include "host/core_services.h"
#include "host/statistics_sender.h"
#include "host/url_normalization_service.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/serialization.h"
#include "services/webnetstat/records/record_descriptors.h"
#include "services/webnetstat/statistics/statistics_converter.h"
#include "webnetstat/statistics_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace wz::tests {

// The list records have no descriptor in this module; a poster brings its own, which the
// converter knows by type ID alone.
constexpr oxa::SerObjFieldDescriptor EndOfFields()
{
    oxa::SerObjFieldDescriptor end{};
    end.flags = oxa::ser_flags::End;
    return end;
}
inline constexpr oxa::SerObjFieldDescriptor NoFields[] = {EndOfFields()};
template <class Record>
inline constexpr oxa::SerObjDescriptor PosterDescriptor{Record::TypeId, "", sizeof(Record), NoFields,
                                                        &oxa::SerObjOperations<Record>};

class StatisticsHost
{
public:
    StatisticsHost()
    {
        sender.PublishIn(core.locator);
        core.locator.Publish<app_core::IUrlNormalizationService>(&normalizer);
        converter = std::make_unique<webnetstat::StatisticsConverter>(&core.locator);
    }

    template <class Record>
    void Post(const Record& record)
    {
        converter->DispatchStatistics(View(record));
    }

    template <class Record>
    static oxa::SerObjView View(const Record& record)
    {
        if constexpr (std::is_base_of_v<webnetstat::WebNetStatBlackWhiteURLBase, Record>) {
            return {&record, &PosterDescriptor<Record>, nullptr};
        } else {
            return oxa::ser::ViewOf(record, nullptr);
        }
    }

    // The one packet sent since the last call, as `Packet`; it must be one.
    template <class Packet>
    Packet TakeOnly(const std::u16string& key)
    {
        auto sent = sender.TakeSent();
        EXPECT_EQ(sent.size(), 1U);
        if (sent.size() != 1) {
            return {};
        }
        EXPECT_EQ(sent[0].key, key);
        EXPECT_EQ(sent[0].packet.Descriptor(), oxa::ser::DescriptorOf<Packet>());
        return *static_cast<const Packet*>(sent[0].packet.Object());
    }

    std::vector<host::TraceRecord> RecordsAt(std::uint32_t level) const
    {
        std::vector<host::TraceRecord> records;
        for (const auto& record : core.tracer.Records()) {
            if (record.level == level) {
                records.push_back(record);
            }
        }
        return records;
    }

    // Published in the locator, so declared before it.
    host::StatisticsSender sender;
    host::UrlNormalizationService normalizer;
    host::CoreServices core;
    std::unique_ptr<webnetstat::StatisticsConverter> converter;
};

} // namespace wz::tests
