// The host of the public-suffix tests: the stand-in host's core services and domain converter, a
// storage folder of the test's own for the lists, and the service with its four interfaces.
#pragma once

#include "host/core_services.h"
#include "host/tracer.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "services/domain_public_suffix/domain_public_suffix.h"
#include "tests/support/list_folders.h"
#include "tests/support/normalizer_probe.h"
#include "tests/support/trace_cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz::tests {

inline oxa::string16_t Wide(std::string_view utf8)
{
    return helpers::text::ToUtf16(oxa::string8_t(utf8));
}

inline std::string Narrow(const oxa::string16_t& text)
{
    return std::string(helpers::text::ToUtf8(text).view());
}

// The service and its interfaces, created through the locator as the host creates it.
struct SuffixHost
{
    // Published in the locator, so declared before it.
    test::NormalizerProbe converter;
    host::CoreServices core;
    test::ListFolders folders{"public_suffix", "dps0001.txt"};
    oxa::objptr_t<IPrimaryDomainGetter> getter;
    oxa::objptr_t<IDomainPublicSuffix> suffixes;
    oxa::objptr_t<app_core::service_manager::IStorageObjectState> state;
    oxa::objptr_t<app_core::service_manager::IStorageUpdateDelegate> updates;

    SuffixHost()
    {
        core.locator.Publish<app_core::IUrlTextNormalizer>(&converter);
        getter = oxa::CreateInstance<IPrimaryDomainGetter, DomainPublicSuffix>(&core.locator);
        suffixes = oxa::query_interface_cast<IDomainPublicSuffix>(getter.Get());
        state = oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(getter.Get());
        updates = oxa::query_interface_cast<app_core::service_manager::IStorageUpdateDelegate>(getter.Get());
    }

    oxa::result_t Set(const std::string& list)
    {
        return state->SetStorage(folders.List(list).Get());
    }
    oxa::result_t Verify(const std::string& list)
    {
        return updates->VerifyUpdate(folders.List(list).Get());
    }

    // The primary domain of `url`, or a text that names the failure.
    std::string Primary(std::string_view url) const
    {
        oxa::string16_t primary;
        const oxa::result_t result = getter->GetPrimaryDomain(Wide(url), &primary);
        if (oxa::Failed(result)) {
            return "failed with " + std::to_string(result);
        }
        return Narrow(primary);
    }
    bool IsPublicSuffix(std::string_view domain) const
    {
        bool isPublicSuffix = false;
        EXPECT_EQ(suffixes->IsPublicSuffix(oxa::string8_t(domain), &isPublicSuffix), oxa::result::Ok) << domain;
        return isPublicSuffix;
    }

    // The service's records since the last call, at the levels asked for (all when none is
    // named), without those of the storage helper that finds the list files.
    std::vector<host::TraceRecord> TakeRecords(const std::vector<std::uint32_t>& levels = {})
    {
        return m_records.Take(levels, FilesFoundRecord);
    }

private:
    static constexpr std::string_view FilesFoundRecord = "found ";

    test::TraceCursor m_records{core.tracer};
};

} // namespace wz::tests
