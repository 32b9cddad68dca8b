// Answers, dropped lookups, Cancel, Detach and the analyzer's release on different threads at the
// same time. Run under ThreadSanitizer, this shows that the request's state, its notifier and its
// weak references to the strategies' controls are never raced on, that every notifier not detached
// hears exactly one end and a detached one nothing after Detach, and that no object is left.
#include "request_test_host.h"
#include "tests/support/latch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace wz::tests;

constexpr int Rounds = 150;
constexpr std::size_t Requests = 12;

std::u16string UrlOf(std::size_t index)
{
    return u"http://host" + std::u16string(1, static_cast<char16_t>(u'a' + index)) + u".example.com/";
}

bool Cancels(std::size_t index)
{
    return index % 2 == 0;
}
bool Detaches(std::size_t index)
{
    return index % 3 == 1;
}
// The cloud lets go of every fourth lookup unanswered, each one also cancelled: the control's last
// release races the weak reference that Cancel locks.
bool Drops(std::size_t index)
{
    return index % 4 == 2;
}

TEST(RequestThreads, EveryNotifierHearsOneEndWhateverRacesIt)
{
    const ObjectsBack objects;
    for (int round = 0; round < Rounds; ++round) {
        std::array<RecordingNotifier, Requests> notifiers;
        {
            RequestHost host;
            host.cloud->lookups.ReplyWith(Reply::Later);
            auto analyzer = host.AsyncAnalyzer();
            std::vector<oxa::objptr_t<IAsyncRequest>> requests;
            requests.reserve(Requests);
            for (std::size_t index = 0; index < Requests; ++index) {
                requests.push_back(analyzer->AnalyzeAsync(oxa::string16_t(UrlOf(index).c_str()), &notifiers[index]));
            }
            ASSERT_EQ(host.cloud->lookups.Pending(), Requests);

            wz::test::Latch start(4);
            {
                const std::jthread cloud([&] {
                    start.arrive_and_wait();
                    for (std::size_t index = 0; index < Requests; ++index) {
                        if (Drops(index)) {
                            host.cloud->lookups.DropOldest();
                        } else {
                            host.cloud->lookups.AnswerOldest();
                        }
                    }
                });
                const std::jthread canceller([&] {
                    start.arrive_and_wait();
                    for (std::size_t index = 0; index < Requests; ++index) {
                        if (Cancels(index)) {
                            EXPECT_EQ(requests[index]->Cancel(), oxa::result::Ok);
                        }
                    }
                });
                const std::jthread detacher([&] {
                    start.arrive_and_wait();
                    for (std::size_t index = 0; index < Requests; ++index) {
                        if (Detaches(index)) {
                            EXPECT_EQ(requests[index]->Detach(), oxa::result::Ok);
                            notifiers[index].Detached();
                        }
                    }
                });
                const std::jthread releaser([&] {
                    start.arrive_and_wait();
                    analyzer.Reset();
                });
            }
            requests.clear();
        }

        for (std::size_t index = 0; index < Requests; ++index) {
            const auto ends = notifiers[index].Ends();
            if (Detaches(index)) {
                EXPECT_LE(ends.size(), 1U) << "round " << round << ", request " << index;
                EXPECT_EQ(notifiers[index].HeardAfterDetach(), 0) << "round " << round << ", request " << index;
            } else {
                EXPECT_EQ(ends.size(), 1U) << "round " << round << ", request " << index;
            }
            EXPECT_EQ(notifiers[index].References(), 0U) << "round " << round << ", request " << index;
        }
    }
}

TEST(RequestThreads, ATimedOutWaitRacesTheAnswer)
{
    const ObjectsBack objects;
    const UrlInfo untouched = Known(9);
    RequestHost host;
    host.cloud->lookups.ReplyWith(Reply::Later);
    const auto analyzer = host.Analyzer();

    const std::jthread cloud([&] {
        for (int round = 0; round < Rounds; ++round) {
            host.cloud->lookups.WaitForPending(1);
            host.cloud->lookups.AnswerOldest();
        }
    });
    for (int round = 0; round < Rounds; ++round) {
        bool timedOut = false;
        UrlInfo answer = untouched;
        // Should it throw, the loop still goes on, so that the cloud thread sees every lookup.
        EXPECT_NO_THROW(analyzer->AnalyzeWithTimeout(oxa::string16_t(u"http://a.example.com/"), 0, timedOut, answer));
        EXPECT_EQ(answer, timedOut ? untouched : CloudDefault()) << "round " << round;
    }
}

} // namespace
