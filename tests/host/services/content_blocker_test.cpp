// The host's browser content blocker: its answers, its failures and its record of requests.
#include "host/content_blocker.h"
#include "host/host_object.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "plugins/content_blocker/consumed_content_blocker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::BlockRequest;

// The tests place this object on the stack, so its reference count does not decide how long it
// lives. The count is there to be checked.
class Callback final : public wz::host::HostObject<plugins::content_blocker::IConsumedContentBlockerCallback>
{
public:
    oxa::result_t OnBlockResults(std::int32_t result) noexcept override
    {
        // The two lists grow together, so the same index in both belongs to the same call.
        results.push_back(result);
        threads.push_back(std::this_thread::get_id());
        return oxa::result::Ok;
    }

    std::vector<std::int32_t> results;
    std::vector<std::thread::id> threads;
};

TEST(ContentBlocker, AnswersOnTheCallersThreadWithTheAnswerSet)
{
    wz::host::ContentBlocker blocker;
    Callback callback;

    // The ä is outside ASCII and is expected back unchanged in the record, so the URL's bytes must
    // pass through without conversion.
    EXPECT_EQ(blocker.Block(oxa::string8_t("http://malware.example.com/ä"), 4100, &callback), oxa::result::Ok);
    // This affects later requests only: the first was already answered with NotBlocked, the second
    // gets 0.
    blocker.SetAnswer(0);
    EXPECT_EQ(blocker.Block(oxa::string8_t("http://phishing.example.com/"), 4200, &callback), oxa::result::Ok);

    EXPECT_THAT(callback.results, ElementsAre(plugins::content_blocker::NotBlocked, 0)) << "at first: not blocked";
    // The callback has run before Block returns and on the same thread, which is why Callback
    // needs no lock.
    EXPECT_THAT(callback.threads, ElementsAre(std::this_thread::get_id(), std::this_thread::get_id()));
    EXPECT_EQ(callback.References(), 0) << "no callback is held once Block returns";
    EXPECT_THAT(blocker.Requests(), ElementsAre(BlockRequest{"http://malware.example.com/ä", 4100},
                                                BlockRequest{"http://phishing.example.com/", 4200}));
}

TEST(ContentBlocker, FailsAsSetWithoutAnAnswerAndStillRecords)
{
    wz::host::ContentBlocker blocker;
    Callback callback;

    // A set failure is returned from Block itself, and the callback is never called.
    blocker.SetFailure(oxa::result::NotImplemented);
    EXPECT_EQ(blocker.Block(oxa::string8_t("http://malware.example.com/"), 4100, &callback),
              oxa::result::NotImplemented);
    EXPECT_THAT(callback.results, IsEmpty());

    blocker.SetFailure(oxa::result::Ok);
    EXPECT_EQ(blocker.Block(oxa::string8_t("http://malware.example.com/"), 4100, &callback), oxa::result::Ok);
    EXPECT_THAT(callback.results, ElementsAre(plugins::content_blocker::NotBlocked));

    // A null callback is refused before anything is recorded: three calls leave two records, those
    // of the failed and of the answered request.
    EXPECT_EQ(blocker.Block(oxa::string8_t("http://malware.example.com/"), 4100, nullptr),
              oxa::result::InvalidArgument);
    EXPECT_THAT(blocker.Requests(), ElementsAre(BlockRequest{"http://malware.example.com/", 4100},
                                                BlockRequest{"http://malware.example.com/", 4100}));
}

} // namespace
