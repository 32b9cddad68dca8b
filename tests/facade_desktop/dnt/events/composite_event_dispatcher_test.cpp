// The dispatcher that the task's filters hand each verdict: which sink gets which event, what goes
// on to the published dispatcher, and that no failure behind it reaches the filters.
#include "event_fakes.h"
#include "facade_desktop/dnt/events/composite_event_dispatcher.h"
#include "host/core_services.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "wz/dnt/events.h"
#include "wz/dnt_engine/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::dnt::NotTrackingEvent;
using wz::dnt::TrackingBlockEvent;
using wz::dnt_engine::ProcessingResult;
using wz::dnt_engine::TrackingServiceCategory;
using wz::host::TraceRecord;
using wz::tests::SentEvent;
using wz::tests::Verdict;

// The two addresses differ, so an event or a call that swapped page and request would not compare
// equal.
constexpr const char16_t* Page = u"http://www.example.org/news?id=1";
constexpr const char16_t* Request = u"http://tracker.example.net/t.gif";

// The trace text around the code that a sink answered. The code is passed as text, in the form the
// trace prints it: 0x and eight hexadecimal digits.
std::string PublishedTrace(const char* code)
{
    return std::string("`anonymous-namespace'::PublishEventTracking processing result was published with result: ") +
           code;
}

// The dispatcher stands between three recording fakes: a sink for tracking events, a sink for
// events without a tracker, and the next dispatcher. Tests send it a verdict and check which fakes
// received something, what they received, and what was traced.
class CompositeEventDispatcher : public ::testing::Test
{
protected:
    CompositeEventDispatcher()
        : m_dispatcher(wz::dnt::CreateCompositeEventDispatcher(
              &m_core.locator, oxa::objptr_t<wz::dnt::ITrackingBlockEventSink>(&m_trackingBlocks),
              oxa::objptr_t<wz::dnt::INotTrackingEventSink>(&m_notTracking),
              oxa::objptr_t<wz::dnt::IDntEventDispatcher>(&m_next)))
    {}
    ~CompositeEventDispatcher() override
    {
        // Once the dispatcher is gone, none of the fakes may still be referenced. They are members
        // of the fixture, so a reference kept longer would point at a destroyed object.
        m_dispatcher.Reset();
        EXPECT_EQ(m_trackingBlocks.References(), 0);
        EXPECT_EQ(m_notTracking.References(), 0);
        EXPECT_EQ(m_next.References(), 0);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsAtStart);
    }

    oxa::result_t Send(const wz::dnt_engine::DntVerdict& verdict) const
    {
        return m_dispatcher->SendEvent(verdict, Page, Request);
    }

    // Declared before the core services, whose locator they must outlive.
    wz::tests::RecordingTrackingBlockSink m_trackingBlocks;
    wz::tests::RecordingNotTrackingSink m_notTracking;
    wz::tests::RecordingDispatcher m_next;
    wz::host::CoreServices m_core;
    // Has to stay above m_dispatcher: members are initialised in the order of declaration, and the
    // count must be taken before the dispatcher exists.
    const std::int32_t m_objectsAtStart = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<wz::dnt::IDntEventDispatcher> m_dispatcher;
};

// Result 0 means that no tracker was found. The verdict's category, 2 here, then plays no part,
// and neither the tracking sink nor the next dispatcher hears of the request.
TEST_F(CompositeEventDispatcher, GivesAVerdictWithoutTrackerToTheNotTrackingSinkAlone)
{
    EXPECT_EQ(Send(Verdict(0, 2)), oxa::result::Ok);

    EXPECT_THAT(m_notTracking.Received(), ElementsAre(NotTrackingEvent{.pageUrl = Page, .requestUrl = Request}));
    EXPECT_THAT(m_trackingBlocks.Received(), IsEmpty());
    EXPECT_THAT(m_next.Received(), IsEmpty());
    EXPECT_THAT(m_core.tracer.Records(), Contains(TraceRecord{800, PublishedTrace("0x00000000")}));
}

// Plain numbers instead of the engine's enumerations, so that the same type can also carry values
// the enumerations don't define.
struct Tracking
{
    std::uint32_t result;
    std::uint32_t category;
};

class CompositeEventDispatcherTracking : public CompositeEventDispatcher, public ::testing::WithParamInterface<Tracking>
{};

TEST_P(CompositeEventDispatcherTracking, GivesTheEventToTheSinkAndTheVerdictToTheNextDispatcher)
{
    const auto verdict = Verdict(GetParam().result, GetParam().category);

    EXPECT_EQ(Send(verdict), oxa::result::Ok);

    // The event is built from the verdict and the two addresses. The result and the category must
    // arrive with the same numbers they had in the verdict.
    EXPECT_THAT(m_trackingBlocks.Received(),
                ElementsAre(TrackingBlockEvent{.pageUrl = Page,
                                               .trackingServiceName = u"Counter",
                                               .trackingServiceCategory =
                                                   static_cast<TrackingServiceCategory>(GetParam().category),
                                               .requestUrl = Request,
                                               .result = static_cast<ProcessingResult>(GetParam().result)}));
    // The next dispatcher gets the verdict itself with both addresses, not the event made from it.
    EXPECT_THAT(m_next.Received(), ElementsAre(SentEvent{verdict, Page, Request}));
    EXPECT_THAT(m_notTracking.Received(), IsEmpty());
}

// Between them the four cases use each result from 1 to 3 and each category from 1 to 4 at least
// once.
INSTANTIATE_TEST_SUITE_P(ResultsAndCategories, CompositeEventDispatcherTracking,
                         ::testing::Values(Tracking{1, 1}, Tracking{2, 4}, Tracking{3, 2}, Tracking{2, 3}),
                         [](const auto& example) {
                             return "Result" + std::to_string(example.param.result) + "Category" +
                                    std::to_string(example.param.category);
                         });

// Shares the parameter type with the suite above but is a class of its own, because its values
// must be refused, not delivered.
class CompositeEventDispatcherUndefined : public CompositeEventDispatcher,
                                          public ::testing::WithParamInterface<Tracking>
{};

TEST_P(CompositeEventDispatcherUndefined, FailsBeforeAnySinkOrTheNextDispatcherSeesTheVerdict)
{
    // Here SendEvent does answer a failure: a verdict that can't be turned into an event is an
    // error, unlike a sink that fails.
    EXPECT_EQ(Send(Verdict(GetParam().result, GetParam().category)), oxa::result::UnknownException);

    EXPECT_THAT(m_trackingBlocks.Received(), IsEmpty());
    EXPECT_THAT(m_notTracking.Received(), IsEmpty());
    EXPECT_THAT(m_next.Received(), IsEmpty());
    const auto records = m_core.tracer.Records();
    // Searches for part of the text, since the rest of the record is of no interest here; Contains
    // with a whole TraceRecord would need all of it.
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const TraceRecord& record) {
        return record.level == 300 && record.text.find("Invalid argument") != std::string::npos;
    }));
}

// Each case breaks one value and keeps the other valid: category 0 and category 5 lie on either
// side of 1 to 4, and result 4 is one above the highest.
INSTANTIATE_TEST_SUITE_P(Values, CompositeEventDispatcherUndefined,
                         ::testing::Values(Tracking{2, 0}, Tracking{1, 5}, Tracking{4, 1}), [](const auto& example) {
                             return "Result" + std::to_string(example.param.result) + "Category" +
                                    std::to_string(example.param.category);
                         });

// Two verdicts are sent so that each fake fails once: the first, with result 0, reaches the
// not-tracking sink, the second the tracking sink and the next dispatcher.
TEST_F(CompositeEventDispatcher, AnswersZeroWhateverTheSinksAndTheNextDispatcherAnswer)
{
    m_notTracking.Fail(oxa::result::AccessDenied);
    m_trackingBlocks.Fail(oxa::result::InvalidArgument);
    m_next.Fail(oxa::result::InvalidArgument);

    EXPECT_EQ(Send(Verdict(0, 1)), oxa::result::Ok);
    EXPECT_EQ(Send(Verdict(2, 2)), oxa::result::Ok);

    EXPECT_EQ(m_notTracking.Received().size(), 1U);
    // A sink's failure does not keep the verdict from the next dispatcher.
    EXPECT_EQ(m_next.Received().size(), 1U);
    const auto records = m_core.tracer.Records();
    // The sinks' codes are traced in hexadecimal, AccessDenied as 0x80000045 and InvalidArgument
    // as 0x80000046. The next dispatcher's InvalidArgument is traced as a signed decimal:
    // 0x80000046 read as a signed 32-bit number is -2147483578. The two literals of that text join
    // without a space.
    EXPECT_THAT(records, Contains(TraceRecord{800, PublishedTrace("0x80000045")}));
    EXPECT_THAT(records, Contains(TraceRecord{800, PublishedTrace("0x80000046")}));
    EXPECT_THAT(records, Contains(TraceRecord{800, "wz::dnt::CompositeEventDispatcher::SendEvent"
                                                   "IDntEventDispatcher::SendEvent failed with error code: "
                                                   "-2147483578"}));
}

// A null not-tracking sink makes the creation throw. The parts that were passed must be released
// on the way out, so both counts are back at 0.
TEST(CompositeEventDispatcherCreation, RefusesAMissingPart)
{
    wz::tests::RecordingTrackingBlockSink trackingBlocks;
    wz::tests::RecordingDispatcher next;
    wz::host::CoreServices core;

    EXPECT_ANY_THROW(wz::dnt::CreateCompositeEventDispatcher(
        &core.locator, oxa::objptr_t<wz::dnt::ITrackingBlockEventSink>(&trackingBlocks), nullptr,
        oxa::objptr_t<wz::dnt::IDntEventDispatcher>(&next)));

    EXPECT_EQ(trackingBlocks.References(), 0);
    EXPECT_EQ(next.References(), 0);
}

// The dummy answers Ok and keeps the module's object count honest: one more while it lives, and
// back to the start once released.
TEST(DummyNotTrackingEventSink, TakesEveryEventAndCountsAsAModuleObject)
{
    wz::host::CoreServices core;
    const std::int32_t objectsAtStart = oxa::detail::ModuleObjectCount();
    auto sink = wz::dnt::CreateDummyNotTrackingEventSink(&core.locator);

    EXPECT_EQ(sink->OnNotTrackingEvent({.pageUrl = Page, .requestUrl = Request}), oxa::result::Ok);
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsAtStart + 1);

    sink.Reset();
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsAtStart);
}

} // namespace
