#include "host/core_services.h"
#include "host/host_object.h"
#include "host/url_normalization_service.h"
#include "internal/helpers/temporary_url_list/temporary_url_list.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/tracer.h"
#include "services/url_processing/url_matcher_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

using wz::helpers::TemporaryUrlMaskList;
using wz::services::url_processing::IUrlMatcher;
using wz::services::url_processing::IUrlMatcherFactory;
using wz::services::url_processing::UrlMatcherFactory;

// The module's matcher factory, passed through; it can be told to fail, and counts the rebuilds.
class ControlledFactory final : public wz::host::HostObject<IUrlMatcherFactory>
{
public:
    explicit ControlledFactory(IUrlMatcherFactory& factory) : m_factory(factory)
    {}

    oxa::result_t CreateUrlMatcherFromDescriptions(
        const oxa::types::vector_t<wz::services::url_processing::UrlMaskDescription>& masks,
        IUrlMatcher** out) noexcept override
    {
        return m_factory.CreateUrlMatcherFromDescriptions(masks, out);
    }
    oxa::result_t CreateUrlMatcher(const oxa::types::vector_t<oxa::string16_t>& masks, bool expandMask,
                                   IUrlMatcher** out) noexcept override
    {
        ++m_rebuilds;
        m_lastMasks = masks.size();
        m_lastExpanded = expandMask;
        if (m_failure) {
            return *m_failure;
        }
        return m_factory.CreateUrlMatcher(masks, expandMask, out);
    }

    void Fail(std::optional<oxa::result_t> code)
    {
        m_failure = code;
    }
    int Rebuilds() const
    {
        return m_rebuilds;
    }
    std::size_t LastMasks() const
    {
        return m_lastMasks;
    }
    bool LastExpanded() const
    {
        return m_lastExpanded;
    }

private:
    IUrlMatcherFactory& m_factory;
    std::optional<oxa::result_t> m_failure;
    int m_rebuilds = 0;
    std::size_t m_lastMasks = 0;
    bool m_lastExpanded = true;
};

class TemporaryList : public ::testing::Test
{
protected:
    TemporaryList()
    {
        m_host.locator.Publish<app_core::IUrlNormalizationService>(&m_normalizer);
        m_factory = oxa::CreateInstance<IUrlMatcherFactory, UrlMatcherFactory>(&m_host.locator);
    }

    std::size_t Warnings() const
    {
        const auto records = m_host.tracer.Records();
        return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [](const auto& record) {
            return record.level == oxa::trace_level::Warning;
        }));
    }

    // The locator holds the services published in it until it goes.
    wz::host::UrlNormalizationService m_normalizer;
    wz::host::CoreServices m_host;
    oxa::objptr_t<IUrlMatcherFactory> m_factory;
};

TEST_F(TemporaryList, ANewListContainsNothing)
{
    const TemporaryUrlMaskList list(m_factory.Get());
    EXPECT_FALSE(list.Contains("http://example.com/"));
    EXPECT_FALSE(list.Contains("*"));
}

TEST_F(TemporaryList, UsesMasksAsTheyWereAdded)
{
    TemporaryUrlMaskList list(m_factory.Get());
    list.Add("example.com/page");
    list.Add("http://example.org/a*");

    EXPECT_TRUE(list.Contains("http://example.com/page"));
    EXPECT_TRUE(list.Contains("https://example.com:8443/page")) << "the mask names no scheme and no port";
    EXPECT_FALSE(list.Contains("http://www.example.com/page")) << "no sub-domains";
    EXPECT_FALSE(list.Contains("http://example.com/page/more")) << "no sub-paths";
    EXPECT_TRUE(list.Contains("http://example.org/abc")) << "a star of a mask is a wildcard";
}

// Masks are normalized, the URLs asked about are not: the caller passes the text to compare.
TEST_F(TemporaryList, ComparesTheUrlAsItComes)
{
    TemporaryUrlMaskList list(m_factory.Get());
    list.Add("HTTP://Example.COM/Path");
    EXPECT_TRUE(list.Contains("http://example.com/Path"));
    EXPECT_FALSE(list.Contains("HTTP://Example.COM/Path"));
}

TEST_F(TemporaryList, AddsAReportedUrlLiterally)
{
    TemporaryUrlMaskList list(m_factory.Get());
    list.AddUrl("http://example.com/a*");
    list.AddUrl("http://*.example.net/");

    EXPECT_TRUE(list.Contains("http://example.com/a*"));
    EXPECT_FALSE(list.Contains("http://example.com/abc"));
    EXPECT_FALSE(list.Contains("http://example.com/a"));
    EXPECT_TRUE(list.Contains("http://*.example.net/"));
    EXPECT_FALSE(list.Contains("http://www.example.net/"));
}

TEST_F(TemporaryList, KeepsAMaskTheFactoryCannotUseAndWarnsAtEveryRebuild)
{
    TemporaryUrlMaskList list(m_factory.Get());
    list.Add("example.com");
    ASSERT_EQ(Warnings(), 0U);

    list.Add("http://[::1");
    const auto records = m_host.tracer.Records();
    ASSERT_EQ(Warnings(), 2U);
    EXPECT_EQ(records.back().text,
              "Can't apply URL mask - http://[::1 - due to possible problem with normalization, skipped");
    EXPECT_TRUE(list.Contains("http://example.com/"));

    list.Add("example.org");
    EXPECT_EQ(Warnings(), 4U);
    EXPECT_TRUE(list.Contains("http://example.com/"));
    EXPECT_TRUE(list.Contains("http://example.org/"));
}

TEST_F(TemporaryList, AFailedRebuildKeepsTheOldMatcherAndTheMask)
{
    constexpr oxa::result_t FactoryFailure = oxa::result::OutOfMemory;
    ControlledFactory factory(*m_factory);
    {
        TemporaryUrlMaskList list(&factory);
        list.Add("example.com");
        EXPECT_FALSE(factory.LastExpanded()) << "masks are never expanded";

        factory.Fail(FactoryFailure);
        try {
            list.Add("example.org");
            ADD_FAILURE() << "a failed rebuild fails the addition";
        } catch (const oxa::CheckResultFailedException& error) {
            EXPECT_EQ(error.Code(), FactoryFailure);
        }
        EXPECT_TRUE(list.Contains("http://example.com/"));
        EXPECT_FALSE(list.Contains("http://example.org/"));

        factory.Fail(std::nullopt);
        list.Add("example.net");
        EXPECT_EQ(factory.LastMasks(), 3U);
        EXPECT_TRUE(list.Contains("http://example.org/"));
        EXPECT_TRUE(list.Contains("http://example.net/"));
    }
    EXPECT_EQ(factory.References(), 0);
}

TEST_F(TemporaryList, TextThatIsNoUtf8IsRefused)
{
    ControlledFactory factory(*m_factory);
    TemporaryUrlMaskList list(&factory);
    list.Add("example.com");
    const int rebuilds = factory.Rebuilds();

    EXPECT_THROW(list.Add("example.org/\xC3"), std::bad_cast);
    EXPECT_EQ(factory.Rebuilds(), rebuilds) << "a mask that cannot be converted is not added";
    EXPECT_THROW(list.Contains("http://example.com/\xC3"), std::bad_cast);

    list.Add("example.net");
    EXPECT_EQ(factory.LastMasks(), 2U);
}

TEST_F(TemporaryList, AUrlTheMatcherRejectsFailsTheLookupOnly)
{
    TemporaryUrlMaskList list(m_factory.Get());
    list.Add("example.com");
    try {
        static_cast<void>(list.Contains("http://[::1"));
        ADD_FAILURE() << "a URL the matcher cannot parse fails the lookup";
    } catch (const oxa::CheckResultFailedException& error) {
        EXPECT_EQ(error.Code(), oxa::result::UnknownException);
    }
    list.Add("example.org");
    EXPECT_TRUE(list.Contains("http://example.org/"));
}

TEST_F(TemporaryList, CannotBeMadeWithoutAMatcher)
{
    EXPECT_THROW(TemporaryUrlMaskList{nullptr}, oxa::CheckFailedException);

    ControlledFactory factory(*m_factory);
    factory.Fail(oxa::result::NotFound);
    try {
        const TemporaryUrlMaskList list(&factory);
        ADD_FAILURE() << "a list needs its first matcher";
    } catch (const oxa::CheckResultFailedException& error) {
        EXPECT_EQ(error.Code(), oxa::result::NotFound);
    }
    EXPECT_EQ(factory.References(), 0);
}

// Lookups run while several threads add; every mask ends up in the list, and a URL that was
// found once stays found.
TEST_F(TemporaryList, LosesNoMaskWhileLookupsRunAlongside)
{
    constexpr int Writers = 4;
    constexpr int MasksPerWriter = 8;
    constexpr int Readers = 3;
    const auto urlOf = [](int writer, int mask) {
        return "http://example.com/" + std::to_string(writer) + "/" + std::to_string(mask) + "*";
    };

    TemporaryUrlMaskList list(m_factory.Get());
    std::atomic<bool> adding{true};
    std::atomic<int> lost{0};
    {
        std::vector<std::jthread> readers;
        readers.reserve(Readers);
        for (int reader = 0; reader < Readers; ++reader) {
            readers.emplace_back([&, reader] {
                const oxa::string8_t url(urlOf(reader, MasksPerWriter - 1).c_str());
                bool seen = false;
                do {
                    const bool found = list.Contains(url);
                    lost += seen && !found ? 1 : 0;
                    seen = seen || found;
                } while (adding);
            });
        }
        {
            std::vector<std::jthread> writers;
            writers.reserve(Writers);
            for (int writer = 0; writer < Writers; ++writer) {
                writers.emplace_back([&, writer] {
                    for (int mask = 0; mask < MasksPerWriter; ++mask) {
                        list.AddUrl(urlOf(writer, mask).c_str());
                    }
                });
            }
        }
        adding = false;
    }

    EXPECT_EQ(lost, 0);
    for (int writer = 0; writer < Writers; ++writer) {
        for (int mask = 0; mask < MasksPerWriter; ++mask) {
            EXPECT_TRUE(list.Contains(urlOf(writer, mask).c_str())) << urlOf(writer, mask);
        }
    }
}

} // namespace
