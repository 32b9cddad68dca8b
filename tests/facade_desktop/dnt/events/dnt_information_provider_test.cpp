// What the user interface learns of the engine's tracking services, category by category.
#include "event_fakes.h"
#include "facade_desktop/dnt/events/dnt_information_provider.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/dnt/information.h"
#include "wz/dnt_engine/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using wz::dnt::IDntInformation;
using wz::dnt::SocialNetworkService;
using wz::dnt_engine::TrackingServiceCategory;
using wz::dnt_engine::TrackingServiceInfo;

// The engine's services, by category; the categories it was asked for; a code it can be told to
// answer; the reserved slots answer codes of their own.
class FakeServicesInformation final : public wz::host::HostObject<wz::dnt_engine::ITrackingServicesInformation>
{
public:
    // The two codes differ, so a provider that mixed up the two reserved slots would be noticed.
    static constexpr oxa::result_t Slot4Answer = 4;
    static constexpr oxa::result_t Slot5Answer = 5;

    // Notes the category before anything else, so Asked() also shows questions that were answered
    // with a failure. On failure the caller's list is not touched; on success it is emptied and
    // filled with the matching rows in table order.
    oxa::result_t GetTrackingServices(TrackingServiceCategory category,
                                      oxa::types::vector_t<TrackingServiceInfo>* services) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_asked.push_back(category);
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        // Filling the list allocates and can throw, which must not leave a noexcept method. The
        // helper runs the body and supplies the result code, as this lambda returns none.
        return oxa::AtBoundarySilently([&] {
            services->clear();
            for (const TrackingServiceInfo& service : Table()) {
                if (service.category == category) {
                    services->push_back(service);
                }
            }
        });
    }
    oxa::result_t Reserved4() noexcept override
    {
        return Slot4Answer;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return Slot5Answer;
    }

    // The rows of one category are deliberately not all adjacent: u"Counter" stands between the
    // two social networks. A correct answer for SocialNetwork is therefore 11, 12, which shows
    // both the filtering and the kept order.
    static std::vector<TrackingServiceInfo> Table()
    {
        return {
            {.name = u"Social One", .id = 11, .category = TrackingServiceCategory::SocialNetwork},
            {.name = u"Counter", .id = 21, .category = TrackingServiceCategory::WebAnalytics},
            {.name = u"Social Two", .id = 12, .category = TrackingServiceCategory::SocialNetwork},
            {.name = u"Ad One", .id = 31, .category = TrackingServiceCategory::AdAgency},
            {.name = u"Pixel", .id = 41, .category = TrackingServiceCategory::WebBug},
            {.name = u"Beacon", .id = 42, .category = TrackingServiceCategory::WebBug},
        };
    }

    // The code stays in force for each later call, until another one is set.
    void Fail(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failure = code;
    }
    // Returns a copy made under the lock, so the caller can inspect it while the engine is being
    // asked again.
    std::vector<TrackingServiceCategory> Asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<TrackingServiceCategory> m_asked;
    oxa::result_t m_failure = oxa::result::Ok;
};

// Creates a real provider over the fake engine. The provider finds the engine through the locator,
// so tests steer it by way of m_engine and read its questions from Asked().
class DntInformationProvider : public ::testing::Test
{
protected:
    DntInformationProvider()
    {
        // Must come before the creation below: without this service in the locator, creating the
        // provider answers NotFound.
        m_core.locator.Publish<wz::dnt_engine::ITrackingServicesInformation>(&m_engine);
        EXPECT_EQ(wz::tests::Create<wz::dnt::DntInformationProvider>(&m_core.locator, m_information), oxa::result::Ok);
    }
    ~DntInformationProvider() override
    {
        // The provider has to be released first, or it would still be in the module's object
        // count.
        m_information.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsAtStart);
    }

    // A list that is not empty before the call. It tells a provider that replaces the contents
    // from one that appends, and shows whether a failed call left the list as it was.
    static oxa::types::vector_t<oxa::string16_t> Held()
    {
        oxa::types::vector_t<oxa::string16_t> names;
        names.push_back(u"held before");
        return names;
    }

    // Declared before the locator it is published in, and before the provider, so it is destroyed
    // after both.
    FakeServicesInformation m_engine;
    wz::host::CoreServices m_core;
    // Initialised before the constructor body creates the provider, so the count excludes it.
    const std::int32_t m_objectsAtStart = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<IDntInformation> m_information;
};

TEST_F(DntInformationProvider, ListsTheSocialNetworksWithTheirIdsInTheEnginesOrder)
{
    oxa::types::vector_t<SocialNetworkService> services;
    // This entry must be gone afterwards; the exact list expected below has no place for it.
    services.push_back({.id = 1, .name = u"held before"});

    EXPECT_EQ(m_information->GetSocialNetworkServices(&services), oxa::result::Ok);

    EXPECT_THAT(services, ElementsAre(SocialNetworkService{.id = 11, .name = u"Social One"},
                                      SocialNetworkService{.id = 12, .name = u"Social Two"}));
    EXPECT_THAT(m_engine.Asked(), ElementsAre(TrackingServiceCategory::SocialNetwork));
}

// One row for each method that answers with names only. They share a signature, so a pointer to
// the method lets the same test bodies serve all of them.
struct NamesSlot
{
    // Becomes the last part of the test's name, where GoogleTest accepts no spaces or punctuation.
    const char* name;
    oxa::result_t (IDntInformation::*slot)(oxa::types::vector_t<oxa::string16_t>*) noexcept;
    TrackingServiceCategory category;
    std::vector<oxa::string16_t> names;
};

class DntInformationProviderNames : public DntInformationProvider, public ::testing::WithParamInterface<NamesSlot>
{};

TEST_P(DntInformationProviderNames, ReplacesTheCallersNamesWithThoseOfTheCategory)
{
    auto names = Held();

    // The outer parentheses are needed, because a call binds more tightly than the .* operator
    // that selects the method.
    EXPECT_EQ(((*m_information).*GetParam().slot)(&names), oxa::result::Ok);

    // Copied into a standard vector, as the expected names are held in one and the two types have
    // to match for the comparison.
    EXPECT_EQ(std::vector<oxa::string16_t>(names.begin(), names.end()), GetParam().names);
    // Exactly one question, for exactly this category: a provider that asked for everything and
    // filtered by itself would fail here.
    EXPECT_THAT(m_engine.Asked(), ElementsAre(GetParam().category));
}

TEST_P(DntInformationProviderNames, AnswersTheEnginesFailureAndLeavesTheNamesAlone)
{
    // The engine now fails before it touches its list, so any change to the names would be the
    // provider's own doing.
    m_engine.Fail(oxa::result::AccessDenied);
    auto names = Held();

    EXPECT_EQ(((*m_information).*GetParam().slot)(&names), oxa::result::AccessDenied);

    EXPECT_EQ(names, Held());
}

INSTANTIATE_TEST_SUITE_P(
    Categories, DntInformationProviderNames,
    ::testing::Values(
        NamesSlot{"WebAnalytics",
                  &IDntInformation::GetWebAnalyticsServices,
                  TrackingServiceCategory::WebAnalytics,
                  {u"Counter"}},
        NamesSlot{"AdAgency", &IDntInformation::GetAdAgencyServices, TrackingServiceCategory::AdAgency, {u"Ad One"}},
        NamesSlot{
            "WebBug", &IDntInformation::GetWebBugServices, TrackingServiceCategory::WebBug, {u"Pixel", u"Beacon"}}),
    [](const auto& example) { return std::string(example.param.name); });

TEST_F(DntInformationProvider, PassesTheReservedSlotsToTheEngine)
{
    // The numbers of the slots differ on the two sides: Reserved7 must reach the engine's
    // Reserved4 and answer 4, and Reserved8 must reach Reserved5 and answer 5.
    EXPECT_EQ(m_information->Reserved7(), FakeServicesInformation::Slot4Answer);
    EXPECT_EQ(m_information->Reserved8(), FakeServicesInformation::Slot5Answer);
}

// Does without the fixture, whose constructor publishes the very service that has to be absent
// here.
TEST(DntInformationProviderCreation, FailsWithoutTheEnginesInformationService)
{
    wz::host::CoreServices core;
    oxa::objptr_t<IDntInformation> information;

    EXPECT_EQ(wz::tests::Create<wz::dnt::DntInformationProvider>(&core.locator, information), oxa::result::NotFound);
    // A failed creation must hand out no object, so the pointer stays empty.
    EXPECT_FALSE(information);
}

} // namespace
