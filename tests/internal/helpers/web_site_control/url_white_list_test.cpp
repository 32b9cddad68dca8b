#include "host/core_services.h"
#include "host/tracer.h"
#include "host/url_normalization_service.h"
#include "internal/helpers/web_site_control/url_white_list.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_client.h"
#include "oxa/tracer.h"
#include "services/url_processing/url_matcher_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using ::testing::Contains;
using wz::helpers::web_site_control::UrlWhiteList;
using wz::host::TraceRecord;
using wz::services::url_processing::IUrlMatcherFactory;
using wz::services::url_processing::UrlMatcherFactory;
using wz::web_site_control::IVerdictFeedback;

constexpr const char16_t* User = u"S-1-5-21-1004";

class HarmfulWhiteList : public ::testing::Test
{
protected:
    HarmfulWhiteList()
    {
        m_host.locator.Publish<app_core::IUrlNormalizationService>(&m_normalizer);
        m_factory = oxa::CreateInstance<IUrlMatcherFactory, UrlMatcherFactory>(&m_host.locator);
        m_list = UrlWhiteList::Create(&m_host.locator, &m_host.tracer, m_factory.Get());
    }

    std::size_t RecordsAt(std::uint32_t level) const
    {
        const auto records = m_host.tracer.Records();
        return static_cast<std::size_t>(
            std::count_if(records.begin(), records.end(), [&](const auto& record) { return record.level == level; }));
    }

    // The locator holds the services published in it until it goes.
    wz::host::UrlNormalizationService m_normalizer;
    wz::host::CoreServices m_host;
    oxa::objptr_t<IUrlMatcherFactory> m_factory;
    oxa::objptr_t<UrlWhiteList> m_list;
};

// A report frees the URL as reported, not every URL that it would match as a mask.
TEST_F(HarmfulWhiteList, HoldsAReportedUrlLiterally)
{
    EXPECT_FALSE(m_list->Contains("http://example.com/a*"));
    ASSERT_EQ(m_list->OnFalsePositive(User, "http://example.com/a*", false), oxa::result::Ok);

    EXPECT_TRUE(m_list->Contains("http://example.com/a*"));
    EXPECT_FALSE(m_list->Contains("http://example.com/abc"));
    EXPECT_EQ(m_host.tracer.Records(),
              (std::vector<TraceRecord>{
                  {oxa::trace_level::Info, "Add to white list url = http://example.com/a*, user = S-1-5-21-1004"}}));
}

TEST_F(HarmfulWhiteList, ReadsNeitherTheUserNorTheFlag)
{
    ASSERT_EQ(m_list->OnFalsePositive(u"", "http://example.com/", true), oxa::result::Ok);
    ASSERT_EQ(m_list->OnFalsePositive(User, "http://example.org/", false), oxa::result::Ok);
    EXPECT_TRUE(m_list->Contains("http://example.com/"));
    EXPECT_TRUE(m_list->Contains("http://example.org/"));
    EXPECT_THAT(m_host.tracer.Records(),
                Contains(TraceRecord{oxa::trace_level::Info, "Add to white list url = http://example.com/, user = "}));
}

TEST_F(HarmfulWhiteList, AnEmptyReportIsTracedAndSkippedByTheMatcher)
{
    EXPECT_EQ(m_list->OnFalsePositive(User, "", false), oxa::result::Ok);
    EXPECT_THAT(m_host.tracer.Records(),
                Contains(TraceRecord{oxa::trace_level::Info, "Add to white list url = , user = S-1-5-21-1004"}));
    EXPECT_EQ(RecordsAt(oxa::trace_level::Warning), 2U);
    EXPECT_FALSE(m_list->Contains("http://example.com/"));
}

TEST_F(HarmfulWhiteList, AReportThatCannotBeAddedAnswersItsCode)
{
    EXPECT_EQ(m_list->OnFalsePositive(User, "http://example.com/\xC3", false), oxa::result::UnknownException);
    EXPECT_EQ(RecordsAt(oxa::trace_level::Info), 1U) << "the report is traced before it is added";
    EXPECT_EQ(RecordsAt(oxa::trace_level::Error), 1U) << "the failure is traced at the boundary";

    EXPECT_EQ(m_list->OnFalsePositive(User, "http://example.org/", false), oxa::result::Ok);
    EXPECT_TRUE(m_list->Contains("http://example.org/"));
}

TEST_F(HarmfulWhiteList, IsAFeedbackObjectOfTheModule)
{
    void* found = nullptr;
    ASSERT_EQ(m_list->QueryInterface(0, &found), oxa::result::Ok);
    EXPECT_EQ(found, static_cast<IVerdictFeedback*>(m_list.Get()));
    static_cast<oxa::IObject*>(found)->Release();
    ASSERT_EQ(m_list->QueryInterface(IVerdictFeedback::Iid, &found), oxa::result::Ok);
    EXPECT_EQ(found, static_cast<IVerdictFeedback*>(m_list.Get()));
    static_cast<oxa::IObject*>(found)->Release();

    found = &m_host;
    EXPECT_EQ(m_list->QueryInterface(IUrlMatcherFactory::Iid, &found), oxa::result::NoInterface);
    EXPECT_EQ(found, nullptr);

    // The list and its matcher.
    constexpr std::int32_t ObjectsOfAList = 2;
    const auto objects = oxa::detail::ModuleObjectCount();
    m_list.Reset();
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects - ObjectsOfAList);
}

TEST(HarmfulWhiteListCreation, FailsWithoutAMatcherFactory)
{
    wz::host::CoreServices host;
    EXPECT_THROW(UrlWhiteList::Create(&host.locator, &host.tracer, nullptr), oxa::CheckResultFailedException);
    EXPECT_THAT(host.tracer.Records(), ::testing::SizeIs(1)) << "the failed construction is traced";
}

} // namespace
