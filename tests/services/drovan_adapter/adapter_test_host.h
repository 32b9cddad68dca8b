// The host of the drovan adapter's tests: the stand-in host's core services and drovan framework,
// and adapters made as the class table's factory makes them.
#pragma once

#include "host/core_services.h"
#include "host/drovan.h"
#include "host/tracer.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/file_time.h"
#include "oxa/objptr.h"
#include "services/drovan_adapter/drovan_adapter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace wz::tests {

// The ID bytes 00 11 22 ... FF, and the GUID that they make, as its bytes are stored.
inline constexpr oxa::uuid_t CountingId{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                        0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
inline constexpr std::array<std::uint8_t, 16> CountingGuid{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                                           0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

// FILETIME ticks of 1970-01-01 00:00 UTC and of one second.
inline constexpr std::uint64_t UnixEpochTicks = 116444736000000000;
inline constexpr std::uint64_t TicksPerSecond = 10000000;
inline constexpr std::uint64_t TicksPerMillisecond = 10000;

constexpr oxa::FileTime UnixFileTime(std::uint64_t seconds, std::uint64_t milliseconds = 0)
{
    return oxa::FileTime::FromTicks(UnixEpochTicks + seconds * TicksPerSecond + milliseconds * TicksPerMillisecond);
}

// 2020-01-01 00:00:00 UTC, and the drovan date-time of it.
inline constexpr std::uint32_t NewYear2020 = 1577836800;
inline constexpr std::uint64_t NewYear2020Ticks = 132223104000000000;
inline constexpr std::uint64_t NewYear2020DateTime = 6371343360000000000;

inline constexpr auto NotFoundByHost = static_cast<::drovan::error_t>(0x800000C5U);

// A new adapter, as the class table's factory makes it with `locator`, queried for `iid`.
inline oxa::result_t CreateAdapter(oxa::IServiceLocator& locator, oxa::iid_t iid, oxa::objptr_t<oxa::IObject>& adapter)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    EXPECT_EQ(oxa::GetClassObjectFactory<wz::DrovanAdapter>(&locator, factory.Receive()), oxa::result::Ok);
    return factory->CreateInstance(&locator, iid, adapter.ReceiveObject());
}

class AdapterHost
{
public:
    AdapterHost()
    {
        drovan = std::make_unique<host::DrovanHost>(core.locator);
    }

    oxa::result_t Create(oxa::iid_t iid, oxa::objptr_t<oxa::IObject>& adapter)
    {
        return CreateAdapter(core.locator, iid, adapter);
    }

    oxa::objptr_t<oxa::IObject> Adapter()
    {
        oxa::objptr_t<oxa::IObject> adapter;
        EXPECT_EQ(Create(0, adapter), oxa::result::Ok);
        return adapter;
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

    // Made once the locator is, and gone only after it.
    std::unique_ptr<host::DrovanHost> drovan;
    host::CoreServices core;
};

// The interface I of `adapter`.
template <class I>
oxa::objptr_t<I> As(oxa::IObject& adapter)
{
    return oxa::query_interface_cast<I>(&adapter);
}

} // namespace wz::tests
