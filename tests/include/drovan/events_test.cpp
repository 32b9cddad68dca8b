#include "drovan/detection.h"
#include "drovan/events.h"
#include "drovan/types.h"
#include "host/drovan.h"
#include "host/service_locator.h"
#include "internal/helpers/drovan/g_root_initializer.h"
#include "internal/oxa/exception.h"
#include "structure_walk.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ::drovan;
using drovan::test::Flatten;
using drovan::test::FlattenOnly;
using drovan::test::Scribble;

constexpr std::array<std::uint8_t, 16> Digest{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr std::array<std::uint8_t, 16> CategoryA{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                                 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
constexpr std::array<std::uint8_t, 16> CategoryB{0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7,
                                                 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF};
constexpr Guid EventId{0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};

// Every test runs on the stand-in host's root and ends with its heap empty.
class DrovanEvents : public ::testing::Test
{
protected:
    DrovanEvents()
    {
        wz::helpers::drovan::InitializeGlobalRoot(m_locator.get());
    }
    ~DrovanEvents() override
    {
        EXPECT_EQ(m_drovan.LiveBlocks(), 0U);
        // The locator goes before the services it holds references to.
        m_locator.reset();
    }

    static cFileHashMD5 Hash()
    {
        cFileHashMD5 hash;
        hash.digest = Digest;
        return hash;
    }

    // How many heap requests `build` makes when nothing fails.
    std::uint32_t HeapRequestsOf(const std::function<void()>& build)
    {
        const std::uint32_t before = m_drovan.HeapRequests();
        build();
        return m_drovan.HeapRequests() - before;
    }

    std::unique_ptr<wz::host::ServiceLocator> m_locator = std::make_unique<wz::host::ServiceLocator>();
    wz::host::DrovanHost m_drovan{*m_locator};
};

// The type ID, and a drovan base that is cSerializable alone.
template <class T>
void ExpectIdentity(const T& object, type_id_t typeId)
{
    SCOPED_TRACE(typeId);
    EXPECT_EQ(object.GetTypeId(), typeId);
    EXPECT_FALSE(object.IsBasedOn(cTaskHeader::TypeId));
}

TEST_F(DrovanEvents, EveryStructureHasItsTypeIdOverSerializable)
{
    const cFileHashMD5 hash = Hash();
    const std::array<std::uint32_t, 1> values{1};
    ExpectIdentity(cWebSiteControlFeedbackFalsePositive(), 0x0FAD2600);
    ExpectIdentity(cWebSiteControlVerdictInfo(), 0x0FAD2700);
    ExpectIdentity(cWebSiteControlVerdict(), 0x0FAD2800);
    ExpectIdentity(cWebSiteControlVerdictCategory(), 0x0FAD2900);
    ExpectIdentity(cInternetUsageControlSessionStarted(), 0x0FAD2A00);
    ExpectIdentity(cInternetUsageControlBeforeSessionEnded(), 0x0FAD2B00);
    ExpectIdentity(cInternetUsageControlSessionEnded(), 0x0FAD2C00);
    ExpectIdentity(cInternetUsageControlSessionBlocked(), 0x0FAD2D00);
    ExpectIdentity(cKeyWordControlFoundKeyWord(), 0x0FAD2E00);
    ExpectIdentity(cKeyWordControlOnFoundKeyWord(), 0x0FAD2F00);
    ExpectIdentity(cPersonalInfoControlFoundKeyWord(), 0x0FAD3000);
    ExpectIdentity(cPersonalInfoControlOnFoundKeyWord(), 0x0FAD3100);
    ExpectIdentity(cFileDownloadControlOnFileDownloadDenied(), 0x0FAD3200);
    ExpectIdentity(cAppTerminateGuiMessage(u"", u"", 0, hash, 0, values, 0), 0x0FAD0900);
    ExpectIdentity(cQuitAppCloseGuiWarning(u"", u"", 0, hash, 0), 0x0FAD0A00);
    ExpectIdentity(cAppCloseGuiWarning(u"", u"", 0, hash, 0), 0x0FAD0C00);
    ExpectIdentity(cFileHashMD5(), 0xBF8B8900);

    const cAppControlAppCategoryId category(CategoryA);
    ExpectIdentity(category, 0x0FAD3400);
    EXPECT_EQ(category.categoryId, CategoryA);
}

TEST_F(DrovanEvents, AReportEventStartsAtTheHostsDefaults)
{
    const cAppControlReportEvent event;
    EXPECT_EQ(event.GetTypeId(), 0x0FAD0600U);
    EXPECT_EQ(event.SizeOf(), sizeof(cAppControlReportEvent));
    EXPECT_TRUE(event.IsBasedOn(0x0FAD0600));
    EXPECT_TRUE(event.IsBasedOn(cTaskHeader::TypeId));
    EXPECT_TRUE(event.IsBasedOn(AnyTypeId));
    EXPECT_FALSE(event.IsBasedOn(cAntiMalwareLateDetection::TypeId));

    EXPECT_EQ(event.header, 1U);
    EXPECT_EQ(FlattenOnly<cTaskHeader>(event), FlattenOnly<cTaskHeader>(cTaskHeader()));
    EXPECT_EQ(event.hostWords, (std::array<std::uint32_t, 2>{0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(event.startTime, 0xFFFFFFFFU);
    EXPECT_EQ(event.endTime, 0xFFFFFFFFU);
    EXPECT_TRUE(event.user.View().empty());
    EXPECT_EQ(std::uint64_t{event.applicationId}, 0U);
    EXPECT_EQ(event.fileHash.header, 1U);
    EXPECT_EQ(event.fileHash.digest, (std::array<std::uint8_t, 16>{}));
    EXPECT_EQ(event.eventCode, 2U);
    EXPECT_EQ(event.applicationKind, 0U);
    EXPECT_EQ(event.duration, 0U);
    EXPECT_EQ(event.resultClass, 3U);
    EXPECT_EQ(event.eventId, Guid{});
    EXPECT_EQ(event.categories.size(), 0U);
}

// A report event with every field of its own away from the defaults.
void FillReport(cAppControlReportEvent& event)
{
    event.hostWords = {5, 6};
    event.startTime = 1577836800;
    event.endTime = 1577840400;
    ASSERT_EQ(event.user.AssignText(u"S-1-5-21-7"), error::Ok);
    event.applicationId = 0x1122334455667788;
    event.fileHash.digest = Digest;
    event.eventCode = 1;
    event.applicationKind = 5;
    event.duration = 3600;
    event.resultClass = 1;
    event.eventId = EventId;
    for (const auto& id : {CategoryA, CategoryB}) {
        cAppControlAppCategoryId* const category = event.categories.Append();
        ASSERT_NE(category, nullptr);
        category->categoryId = id;
    }
}

void ExpectReportFilled(const cAppControlReportEvent& event)
{
    EXPECT_EQ(event.hostWords, (std::array<std::uint32_t, 2>{5, 6}));
    EXPECT_EQ(event.startTime, 1577836800U);
    EXPECT_EQ(event.endTime, 1577840400U);
    EXPECT_EQ(event.user.View(), u"S-1-5-21-7");
    EXPECT_EQ(std::uint64_t{event.applicationId}, 0x1122334455667788U);
    EXPECT_EQ(event.fileHash.header, 1U);
    EXPECT_EQ(event.fileHash.digest, Digest);
    EXPECT_EQ(event.eventCode, 1U);
    EXPECT_EQ(event.applicationKind, 5U);
    EXPECT_EQ(event.duration, 3600U);
    EXPECT_EQ(event.resultClass, 1U);
    EXPECT_EQ(event.eventId, EventId);
    ASSERT_EQ(event.categories.size(), 2U);
    EXPECT_EQ(event.categories[0].categoryId, CategoryA);
    EXPECT_EQ(event.categories[1].categoryId, CategoryB);
    EXPECT_EQ(event.categories[1].header, 1U);
}

TEST_F(DrovanEvents, AReportEventTakesOnlyTheTaskHeaderOfALateDetection)
{
    cAntiMalwareLateDetection detection;
    Scribble(detection);
    cAppControlReportEvent event;
    FillReport(event);

    EXPECT_EQ(event.Assign(&detection, true, false), error::StrictTypeMismatch);
    EXPECT_EQ(FlattenOnly<cTaskHeader>(event), FlattenOnly<cTaskHeader>(cTaskHeader()));

    EXPECT_EQ(event.Assign(&detection, false, true), error::Ok);
    EXPECT_EQ(FlattenOnly<cTaskHeader>(event), FlattenOnly<cTaskHeader>(cTaskHeader())) << "a probe copies nothing";

    EXPECT_EQ(detection.CopyTo(&event, false), error::Ok);
    EXPECT_EQ(FlattenOnly<cTaskHeader>(event), FlattenOnly<cTaskHeader>(detection));
    ExpectReportFilled(event);

    const cFileHashMD5 unrelated;
    EXPECT_EQ(event.Assign(&unrelated, false, false), error::NotAssignable);
}

TEST_F(DrovanEvents, CopiesOfAReportEventOutliveTheirSource)
{
    std::optional<cAppControlReportEvent> source(std::in_place);
    FillReport(*source);
    Scribble(static_cast<cTaskHeader&>(*source));
    const auto header = FlattenOnly<cTaskHeader>(*source);

    cAppControlReportEvent assigned;
    ASSERT_EQ(assigned.Assign(&*source, true, false), error::Ok);
    const cAppControlReportEvent constructed(*source);
    source.reset();

    for (const cAppControlReportEvent* copy : std::array<const cAppControlReportEvent*, 2>{&assigned, &constructed}) {
        EXPECT_EQ(copy->header, 1U);
        EXPECT_EQ(FlattenOnly<cTaskHeader>(*copy), header);
        ExpectReportFilled(*copy);
    }
}

TEST_F(DrovanEvents, EmbeddedStructuresAreCopiedFieldByField)
{
    std::optional<cWebSiteControlVerdictInfo> verdict(std::in_place);
    Scribble(*verdict);
    verdict->verdict.header = 7;
    std::optional<cPersonalInfoControlOnFoundKeyWord> keyWord(std::in_place);
    Scribble(*keyWord);
    const auto verdictFields = Flatten(*verdict);
    const auto keyWordFields = Flatten(*keyWord);

    const cWebSiteControlVerdictInfo verdictCopy(*verdict);
    cPersonalInfoControlOnFoundKeyWord keyWordCopy;
    ASSERT_EQ(keyWordCopy.Assign(&*keyWord, true, false), error::Ok);
    verdict.reset();
    keyWord.reset();

    EXPECT_EQ(Flatten(verdictCopy), verdictFields);
    EXPECT_EQ(verdictCopy.verdict.header, 1U) << "an embedded structure keeps its own header word";
    EXPECT_EQ(verdictCopy.verdict.categories[1].header, 1U);
    EXPECT_EQ(Flatten(keyWordCopy), keyWordFields);
}

TEST_F(DrovanEvents, ACopyThatRunsOutOfMemoryFailsAndLeaksNothing)
{
    cAppControlReportEvent source;
    FillReport(source);
    Scribble(static_cast<cTaskHeader&>(source));
    const std::size_t liveBefore = m_drovan.LiveBlocks();
    const std::uint32_t requests = HeapRequestsOf([&] {
        cAppControlReportEvent copy;
        ASSERT_EQ(copy.Assign(&source, false, false), error::Ok);
    });
    ASSERT_GT(requests, 0U);

    for (std::uint32_t failing = 1; failing <= requests; ++failing) {
        SCOPED_TRACE(failing);
        {
            cAppControlReportEvent copy;
            m_drovan.FailHeapRequest(failing);
            EXPECT_EQ(copy.Assign(&source, false, false), error::OutOfMemory);
        }
        EXPECT_EQ(m_drovan.LiveBlocks(), liveBefore);

        m_drovan.FailHeapRequest(failing);
        EXPECT_THROW(cAppControlReportEvent{source}, oxa::CheckResultFailedException);
        EXPECT_EQ(m_drovan.LiveBlocks(), liveBefore);
    }
    m_drovan.FailHeapRequest(0);
}

TEST_F(DrovanEvents, GuiMessagesAreBuiltFromTheirValues)
{
    const std::array<std::uint32_t, 3> values{7, 8, 9};
    const std::array<std::uint32_t, 0> noValues{};
    const cAppCloseGuiWarning warning(u"user", u"00112233-4455-6677-8899-AABBCCDDEEFF", 0x89ABCDEF, Hash(), 1577836800);
    const cQuitAppCloseGuiWarning quit(u"user", u"instance", 42, Hash(), 1);
    const cAppTerminateGuiMessage terminate(u"user", u"instance", 42, Hash(), 1577836800, values, 2);
    const cAppTerminateGuiMessage withoutTexts(nullptr, nullptr, 0, cFileHashMD5(), 0, noValues, 0);

    EXPECT_EQ(warning.user.View(), u"user");
    EXPECT_EQ(warning.instanceId.View(), u"00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_EQ(warning.applicationId, 0x89ABCDEFU);
    EXPECT_EQ(warning.fileHash.digest, Digest);
    EXPECT_EQ(warning.fileHash.header, 1U);
    EXPECT_EQ(warning.time, 1577836800U);

    EXPECT_EQ(quit.instanceId.View(), u"instance");
    EXPECT_EQ(quit.applicationId, 42U);
    EXPECT_EQ(quit.fileHash.digest, Digest);
    EXPECT_EQ(quit.flag, 1U);

    EXPECT_EQ(terminate.user.View(), u"user");
    EXPECT_EQ(terminate.time, 1577836800U);
    EXPECT_EQ(std::vector<std::uint32_t>(terminate.values.begin(), terminate.values.end()),
              (std::vector<std::uint32_t>{7, 8, 9}));
    EXPECT_EQ(terminate.terminationClass, 2U);

    EXPECT_TRUE(withoutTexts.user.View().empty());
    EXPECT_TRUE(withoutTexts.instanceId.View().empty());
    EXPECT_EQ(withoutTexts.values.size(), 0U);
}

TEST_F(DrovanEvents, AGuiMessageThatRunsOutOfMemoryThrowsAndLeaksNothing)
{
    const std::array<std::uint32_t, 3> values{7, 8, 9};
    const std::vector<std::pair<std::string, std::function<void()>>> builders{
        {"warning", [] { const cAppCloseGuiWarning message(u"user", u"instance", 1, Hash(), 2); }},
        {"quit", [] { const cQuitAppCloseGuiWarning message(u"user", u"instance", 1, Hash(), 1); }},
        {"terminate", [&] { const cAppTerminateGuiMessage message(u"user", u"instance", 1, Hash(), 2, values, 1); }},
    };
    for (const auto& [name, build] : builders) {
        const std::uint32_t requests = HeapRequestsOf(build);
        ASSERT_GT(requests, 0U) << name;
        for (std::uint32_t failing = 1; failing <= requests; ++failing) {
            SCOPED_TRACE(name + " failing request " + std::to_string(failing));
            m_drovan.FailHeapRequest(failing);
            try {
                build();
                ADD_FAILURE() << "built without memory";
            } catch (const oxa::CheckResultFailedException& failure) {
                EXPECT_EQ(static_cast<std::uint32_t>(failure.Code()), 0x80000041U);
            }
            EXPECT_EQ(m_drovan.LiveBlocks(), 0U);
        }
    }
    m_drovan.FailHeapRequest(0);
}

// Builds T in memory full of a pattern, so that a date-time that nobody set would show.
template <class T, class Check>
void BuildOverPattern(Check check)
{
    alignas(T) std::array<std::byte, sizeof(T)> storage{};
    storage.fill(std::byte{0xA5});
    T* const object = new (storage.data()) T();
    EXPECT_EQ(object->header, 1U);
    EXPECT_TRUE(object->text.View().empty());
    EXPECT_EQ(object->sessionId, Guid{});
    check(*object);
    object->~T();
}

TEST_F(DrovanEvents, InternetUsageStructuresHaveTheirDateTimesInitializedByTheHost)
{
    // The stand-in host's InitDateTime stores 0.
    BuildOverPattern<cInternetUsageControlSessionStarted>(
        [](const auto& event) { EXPECT_EQ(std::uint64_t{event.time}, 0U); });
    BuildOverPattern<cInternetUsageControlBeforeSessionEnded>(
        [](const auto& event) { EXPECT_EQ(std::uint64_t{event.time}, 0U); });
    BuildOverPattern<cInternetUsageControlSessionEnded>([](const auto& event) {
        EXPECT_EQ(std::uint64_t{event.startTime}, 0U);
        EXPECT_EQ(std::uint64_t{event.endTime}, 0U);
        EXPECT_EQ(event.value, 0U);
    });
    BuildOverPattern<cInternetUsageControlSessionBlocked>([](const auto& event) {
        EXPECT_EQ(std::uint64_t{event.time}, 0U);
        EXPECT_EQ(event.value, 0U);
    });
}

} // namespace
