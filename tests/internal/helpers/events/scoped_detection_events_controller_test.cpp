/*
 * Drives the scoped controller with a control that logs each subscribe and unsubscribe call, so
 * that a test compares the whole order of calls at once. The controller subscribes in its
 * constructor and unsubscribes in its destructor. A subscribe that fails makes the constructor
 * throw, and no unsubscribe follows.
 */
#include "host/host_object.h"
#include "internal/helpers/events/scoped_detection_events_controller.h"
#include "internal/oxa/exception.h"
#include "oxa/object.h"
#include "oxa/result.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wz::tests {

struct IDetectionSubscription : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x7E5E0011;
};

struct IDetectionEventsControl : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x7E5E0012;

    virtual oxa::result_t Subscribe(IDetectionSubscription* subscription) noexcept = 0;
    virtual oxa::result_t Unsubscribe(IDetectionSubscription* subscription) noexcept = 0;
};

} // namespace wz::tests

namespace {

using ::testing::ElementsAre;
using wz::tests::IDetectionEventsControl;
using wz::tests::IDetectionSubscription;
using Controller = wz::helpers::ScopedDetectionEventsController<IDetectionEventsControl, IDetectionSubscription>;

class Subscription final : public wz::host::HostObject<IDetectionSubscription>
{};

// Records the calls as "subscribe" or "unsubscribe" with the subscription they named.
class Control final : public wz::host::HostObject<IDetectionEventsControl>
{
public:
    struct Call
    {
        std::string operation;
        IDetectionSubscription* subscription;

        // Lets the matchers compare whole calls. The subscription is compared by address, so a
        // call that named another object would not match.
        friend bool operator==(const Call&, const Call&) = default;
    };

    oxa::result_t Subscribe(IDetectionSubscription* subscription) noexcept override
    {
        calls.push_back({"subscribe", subscription});
        return subscribeAnswer;
    }
    oxa::result_t Unsubscribe(IDetectionSubscription* subscription) noexcept override
    {
        calls.push_back({"unsubscribe", subscription});
        // A failing answer, so the first test also shows that the destructor gets through an
        // unsubscribe that does not succeed.
        return oxa::result::NotFound;
    }

    oxa::result_t subscribeAnswer = oxa::result::Ok;
    std::vector<Call> calls;
};

TEST(ScopedDetectionEventsController, SubscribesForItsLifeAndOwnsTheControlOnly)
{
    Control control;
    Subscription subscription;
    {
        const Controller controller(&control, &subscription);
        EXPECT_THAT(control.calls, ElementsAre(Control::Call{"subscribe", &subscription}));
        // The control goes back to 0 references at the end, so this one is the controller's own.
        // The subscription gains none: the caller must keep it alive for as long as the controller
        // lives.
        EXPECT_EQ(control.References(), 1);
        EXPECT_EQ(subscription.References(), 0);
    }
    EXPECT_THAT(control.calls,
                ElementsAre(Control::Call{"subscribe", &subscription}, Control::Call{"unsubscribe", &subscription}));
    EXPECT_EQ(control.References(), 0);
}

TEST(ScopedDetectionEventsController, AFailedSubscriptionThrowsItsCodeAndIsNotUndone)
{
    Control control;
    control.subscribeAnswer = oxa::result::InvalidState;
    Subscription subscription;

    try {
        const Controller controller(&control, &subscription);
        FAIL() << "no exception";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::InvalidState);
    }

    // A constructor that throws leaves no object whose destructor could unsubscribe, so the log
    // ends here; a reference taken on the control must still be given back.
    EXPECT_THAT(control.calls, ElementsAre(Control::Call{"subscribe", &subscription}));
    EXPECT_EQ(control.References(), 0);
}

TEST(ScopedDetectionEventsController, RefusesANullControl)
{
    Subscription subscription;
    EXPECT_THROW(Controller(nullptr, &subscription), oxa::CheckFailedException);
}

} // namespace
