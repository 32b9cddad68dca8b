// The host of the URL tests: the core services, the host's URL normalization service behind a
// wrapper that can be told to refuse a text or to answer one of its choosing, and the URL and matcher factories created
// from the class factories, as the host creates them. A resolver that answers from its tables and counts its lookups
// stands in for DNS.
#pragma once

#include "app_core/url_normalization_service.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/url_normalization_service.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "services/url_processing/url_factory.h"
#include "services/url_processing/url_matcher_factory.h"
#include "wz/host_resolver/host_resolver.h"
#include "wz/url_processing/url.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wz::tests {

using wz::services::url_processing::IUrl;
using wz::services::url_processing::IUrlFactory;
using wz::services::url_processing::IUrlMatcher;
using wz::services::url_processing::IUrlMatcherFactory;
using wz::services::url_processing::MaskHostForm;
using wz::services::url_processing::UrlComponentTexts;

inline oxa::string16_t Text(std::u16string_view text)
{
    return oxa::string16_t(text);
}

inline oxa::types::vector_t<oxa::string16_t> Texts(std::initializer_list<std::u16string_view> texts)
{
    oxa::types::vector_t<oxa::string16_t> result;
    for (const auto text : texts) {
        result.push_back(Text(text));
    }
    return result;
}

inline std::vector<std::u16string> Strings(const oxa::types::vector_t<oxa::string16_t>& texts)
{
    std::vector<std::u16string> result;
    for (const auto& text : texts) {
        result.emplace_back(text.view());
    }
    return result;
}

// The host's normalization, except for the texts it is told to refuse or to answer otherwise.
class SteeredNormalization final : public wz::host::HostObject<app_core::IUrlNormalizationService>
{
public:
    void Refuse(const std::string& text, oxa::result_t code)
    {
        m_refused[text] = code;
    }

    // `text` comes back as `answer`, for URLs and masks alike.
    void Answer(const std::string& text, const std::string& answer)
    {
        m_answers[text] = answer;
    }

    oxa::result_t NormalizeUrl(const oxa::string8_t& url, std::uint32_t* state, std::uint32_t flags,
                               oxa::string8_t* normalized) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            return Steered(url, *normalized, [&] { return m_host.NormalizeUrl(url, state, flags, normalized); });
        });
    }

    oxa::result_t NormalizeMask(const oxa::string8_t& mask, const char* base, std::uint32_t* state, std::uint32_t flags,
                                oxa::string8_t* normalized) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            return Steered(mask, *normalized,
                           [&] { return m_host.NormalizeMask(mask, base, state, flags, normalized); });
        });
    }

private:
    template <class Normalize>
    oxa::result_t Steered(const oxa::string8_t& text, oxa::string8_t& normalized, const Normalize& normalize) const
    {
        const std::string key(text.view());
        if (const auto refused = m_refused.find(key); refused != m_refused.end()) {
            return refused->second;
        }
        if (const auto answer = m_answers.find(key); answer != m_answers.end()) {
            normalized = oxa::string8_t(answer->second.c_str());
            return oxa::result::Ok;
        }
        return normalize();
    }

    wz::host::UrlNormalizationService m_host;
    std::map<std::string, oxa::result_t> m_refused;
    std::map<std::string, std::string> m_answers;
};

// Answers from its tables ({name -> addresses}, {address -> names}), or fails every lookup with
// `failure`; keeps what it was asked.
class TableResolver final : public wz::host::HostObject<wz::services::IHostResolver>
{
public:
    std::map<std::string, std::vector<std::string>> addresses;
    std::map<std::string, std::vector<std::string>> names;
    oxa::result_t failure = oxa::result::Ok;
    std::vector<std::string> lookups;
    std::vector<std::string> reverseLookups;

    std::size_t Calls() const
    {
        return lookups.size() + reverseLookups.size();
    }

    oxa::result_t Lookup(const oxa::string8_t& host, oxa::types::vector_t<oxa::string8_t>* found) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            lookups.emplace_back(host.view());
            return Answer(addresses, host, *found);
        });
    }

    oxa::result_t ReverseLookup(const oxa::string8_t& address,
                                oxa::types::vector_t<oxa::string8_t>* found) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            reverseLookups.emplace_back(address.view());
            return Answer(names, address, *found);
        });
    }

private:
    oxa::result_t Answer(const std::map<std::string, std::vector<std::string>>& table, const oxa::string8_t& key,
                         oxa::types::vector_t<oxa::string8_t>& found) const
    {
        if (oxa::Failed(failure)) {
            return failure;
        }
        if (const auto entry = table.find(std::string(key.view())); entry != table.end()) {
            for (const auto& answer : entry->second) {
                found.push_back(oxa::string8_t(answer.c_str()));
            }
        }
        return oxa::result::Ok;
    }
};

// The factory of T's class-table entry.
template <class T>
oxa::objptr_t<oxa::IObjectFactory> FactoryOf(oxa::IServiceLocator* locator)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    EXPECT_EQ(oxa::GetClassObjectFactory<T>(locator, factory.Receive()), oxa::result::Ok);
    return factory;
}

// Creates T as the host does: through the factory of its class-table entry.
template <class I, class T>
oxa::objptr_t<I> CreateThroughClassFactory(oxa::IServiceLocator* locator)
{
    return oxa::CreateInstance<I>(FactoryOf<T>(locator).Get(), locator);
}

class UrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host.locator.Publish<app_core::IUrlNormalizationService>(&m_normalization);
        m_urls = CreateThroughClassFactory<IUrlFactory, wz::services::url_processing::UrlFactory>(&m_host.locator);
        m_matchers = CreateThroughClassFactory<IUrlMatcherFactory, wz::services::url_processing::UrlMatcherFactory>(
            &m_host.locator);
    }

    void TearDown() override
    {
        m_urls.Reset();
        m_matchers.Reset();
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U) << "every object went back to the host's allocator";
        EXPECT_EQ(m_host.tracer.Faults(), 0U);
    }

    oxa::objptr_t<IUrlMatcher> Matcher(std::initializer_list<std::u16string_view> masks, bool expandMask = true)
    {
        oxa::objptr_t<IUrlMatcher> matcher;
        EXPECT_EQ(m_matchers->CreateUrlMatcher(Texts(masks), expandMask, matcher.Receive()), oxa::result::Ok);
        return matcher;
    }

    oxa::objptr_t<IUrl> Url(std::u16string_view text)
    {
        oxa::objptr_t<IUrl> url;
        EXPECT_EQ(m_urls->CreateUrl(Text(text), url.Receive()), oxa::result::Ok);
        return url;
    }

    oxa::objptr_t<IUrl> Resolved(std::u16string_view text, wz::services::IHostResolver* resolver)
    {
        oxa::objptr_t<IUrl> url;
        EXPECT_EQ(m_urls->CreateResolvedUrl(Text(text), resolver, url.Receive()), oxa::result::Ok);
        return url;
    }

    // The records written at `level`.
    std::vector<std::string> Records(std::uint32_t level) const
    {
        std::vector<std::string> texts;
        for (const auto& record : m_host.tracer.Records()) {
            if (record.level == level) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }

    SteeredNormalization m_normalization;
    wz::host::CoreServices m_host;
    oxa::objptr_t<IUrlFactory> m_urls;
    oxa::objptr_t<IUrlMatcherFactory> m_matchers;
};

} // namespace wz::tests
