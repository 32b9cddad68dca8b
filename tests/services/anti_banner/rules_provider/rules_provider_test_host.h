// The host of the rules provider factory's tests: the stand-in host's core services and URL text
// normalizer, a public-suffix service and a partner list that answer from the test's own sets,
// storage folders of the test's own for the filter lists, and the factory with its interfaces.
#pragma once

#include "host/core_services.h"
#include "host/host_object.h"
#include "host/tracer.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "services/anti_banner/rules_provider/rules_provider_factory.h"
#include "tests/support/list_folders.h"
#include "tests/support/trace_cursor.h"
#include "wz/anti_banner/rules_provider_factory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wz::tests {

// Public suffixes from a set; every other name is none.
class FakePublicSuffix final : public host::HostObject<IDomainPublicSuffix>
{
public:
    explicit FakePublicSuffix(std::set<std::string> suffixes) : m_suffixes(std::move(suffixes))
    {}

    oxa::result_t IsPublicSuffix(const oxa::string8_t& domain, bool* isPublicSuffix) noexcept override
    {
        *isPublicSuffix = m_suffixes.contains(std::string(domain.view()));
        return oxa::result::Ok;
    }

private:
    std::set<std::string> m_suffixes;
};

// Partner pages by their exact URL; a URL of `failing` fails the call.
class FakePartners final : public host::HostObject<anti_banner::IPartnerInformation>
{
public:
    static constexpr oxa::result_t Failure = oxa::result::InvalidArgument;

    oxa::result_t GetPartnerSites(oxa::types::vector_t<oxa::string16_t>* sites) noexcept override
    {
        sites->clear();
        return oxa::result::Ok;
    }
    oxa::result_t IsPartnerSite(const oxa::string8_t& url, bool* isPartner) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        const std::string text(url.view());
        m_asked.push_back(text);
        if (text == m_failing) {
            return Failure;
        }
        *isPartner = m_partners.contains(text);
        return oxa::result::Ok;
    }

    void Add(const std::string& url)
    {
        const std::lock_guard lock(m_mutex);
        m_partners.insert(url);
    }
    void Fail(const std::string& url)
    {
        const std::lock_guard lock(m_mutex);
        m_failing = url;
    }
    std::vector<std::string> Asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_partners;
    std::string m_failing;
    std::vector<std::string> m_asked;
};

// A client of a selector provider: keeps every update it hears of.
class CssEvents final : public host::HostObject<anti_banner::ICssRulesEvents>
{
public:
    oxa::result_t OnCommonSelectorsUpdated(const anti_banner::Selectors& selectors) noexcept override
    {
        std::vector<std::string> update;
        for (const auto& selector : selectors) {
            update.emplace_back(selector.view());
        }
        const std::lock_guard lock(m_mutex);
        m_updates.push_back(std::move(update));
        return m_answer;
    }

    std::vector<std::vector<std::string>> Updates() const
    {
        const std::lock_guard lock(m_mutex);
        return m_updates;
    }
    void Answer(oxa::result_t answer)
    {
        const std::lock_guard lock(m_mutex);
        m_answer = answer;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::vector<std::string>> m_updates;
    oxa::result_t m_answer = oxa::result::Ok;
};

// One client's analyzer and selector provider.
struct Providers
{
    oxa::objptr_t<anti_banner::IUrlAnalyzer> analyzer;
    oxa::objptr_t<anti_banner::ICssRulesProvider> css;
};

struct RulesProviderHost
{
    // Published in the locator, so declared before it.
    host::UrlTextNormalizer normalizer;
    FakePublicSuffix publicSuffix{{"example", "co.example"}};
    FakePartners partners;
    host::CoreServices core;
    test::ListFolders folders{"anti_banner_rules", "el0001.txt"};
    oxa::objptr_t<anti_banner::IRulesProviderFactory> factory;
    oxa::objptr_t<app_core::service_manager::IStorageObjectState> state;
    oxa::objptr_t<app_core::service_manager::IStorageUpdateDelegate> updates;

    RulesProviderHost()
    {
        core.locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        core.locator.Publish<IDomainPublicSuffix>(&publicSuffix);
        core.locator.Publish<anti_banner::IPartnerInformation>(&partners);
        factory =
            oxa::CreateInstance<anti_banner::IRulesProviderFactory, anti_banner::RulesProviderFactory>(&core.locator);
        state = oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(factory.Get());
        updates = oxa::query_interface_cast<app_core::service_manager::IStorageUpdateDelegate>(factory.Get());
    }

    oxa::result_t Set(const std::string& list)
    {
        return state->SetStorage(folders.List(list).Get());
    }
    oxa::result_t Verify(const std::string& list)
    {
        return updates->VerifyUpdate(folders.List(list).Get());
    }

    Providers Create(bool usePartnerList = true, anti_banner::ICssRulesEvents* events = nullptr)
    {
        Providers providers;
        EXPECT_EQ(
            factory->CreateProviders(&usePartnerList, &events, providers.analyzer.Receive(), providers.css.Receive()),
            oxa::result::Ok);
        return providers;
    }

    // The texts of the records at `level` since the last call.
    std::vector<std::string> TakeTexts(std::uint32_t level)
    {
        std::vector<std::string> texts;
        for (const host::TraceRecord& record : m_records.Take({level})) {
            texts.push_back(record.text);
        }
        return texts;
    }

private:
    test::TraceCursor m_records{core.tracer};
};

} // namespace wz::tests
