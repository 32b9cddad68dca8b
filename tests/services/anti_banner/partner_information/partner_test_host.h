// The host of the partner-list tests: the stand-in host's core services and URL text normalizer,
// a storage folder of the test's own for the lists, and the list with its three interfaces.
#pragma once

#include "host/core_services.h"
#include "host/tracer.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "services/anti_banner/partner_information/partner_information.h"
#include "tests/support/list_folders.h"
#include "tests/support/normalizer_probe.h"
#include "tests/support/trace_cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz::tests {

// The list and its interfaces, created through the locator as the host creates it.
struct PartnerHost
{
    // Published in the locator, so declared before it.
    test::NormalizerProbe normalizer;
    host::CoreServices core;
    test::ListFolders folders{"partner_information", "jx0001.txt"};
    oxa::objptr_t<anti_banner::IPartnerInformation> partners;
    oxa::objptr_t<app_core::service_manager::IStorageObjectState> state;
    oxa::objptr_t<app_core::service_manager::IStorageUpdateDelegate> updates;

    PartnerHost()
    {
        core.locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        partners =
            oxa::CreateInstance<anti_banner::IPartnerInformation, anti_banner::PartnerInformation>(&core.locator);
        state = oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(partners.Get());
        updates = oxa::query_interface_cast<app_core::service_manager::IStorageUpdateDelegate>(partners.Get());
    }

    oxa::result_t Set(const std::string& list)
    {
        return state->SetStorage(folders.List(list).Get());
    }
    oxa::result_t Verify(const std::string& list)
    {
        return updates->VerifyUpdate(folders.List(list).Get());
    }

    // Whether `url` is on a partner site; a failed call is a test failure and answers false.
    bool IsPartner(std::string_view url) const
    {
        bool isPartner = false;
        EXPECT_EQ(partners->IsPartnerSite(oxa::string8_t(url), &isPartner), oxa::result::Ok) << url;
        return isPartner;
    }
    // The sites shown, in UTF-8; a failed call is a test failure and answers none.
    std::vector<std::string> Sites() const
    {
        oxa::types::vector_t<oxa::string16_t> sites;
        EXPECT_EQ(partners->GetPartnerSites(&sites), oxa::result::Ok);
        std::vector<std::string> shown;
        for (const auto& site : sites) {
            shown.emplace_back(helpers::text::ToUtf8(site).view());
        }
        return shown;
    }

    // The list's records since the last call, at the levels asked for (all when none is named),
    // without those of the storage helper that finds the list files.
    std::vector<host::TraceRecord> TakeRecords(const std::vector<std::uint32_t>& levels = {})
    {
        return m_records.Take(levels, FilesFoundRecord);
    }

private:
    static constexpr std::string_view FilesFoundRecord = "found ";

    test::TraceCursor m_records{core.tracer};
};

} // namespace wz::tests
