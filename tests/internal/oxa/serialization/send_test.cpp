#include "host/core_services.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/serialization/send.h"
#include "tests/internal/oxa/serialization/sample_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::_;
using ::testing::Invoke;
using wz::host::CountingAllocator;
using wz::testing::records::Sample;

// NOLINTBEGIN(bugprone-exception-escape): a mock records its calls, which may allocate.
class FakeStatistics final : public wz::host::HostObject<webnetstat::IWebNetStat>
{
public:
    MOCK_METHOD(oxa::result_t, GetUrlsInfo, (const oxa::SerObjHolder*, oxa::SerObjHolder*), (noexcept, override));
    MOCK_METHOD(oxa::result_t, Post, (const oxa::SerObjHolder*, webnetstat::IWebNetStatResponseNotify*),
                (noexcept, override));
};
// NOLINTEND(bugprone-exception-escape)

webnetstat::IWebNetStatResponseNotify* SomeNotify()
{
    static int marker = 0;
    return reinterpret_cast<webnetstat::IWebNetStatResponseNotify*>(&marker); // NOLINT(*-reinterpret-cast)
}

class SendingARecord : public ::testing::TestWithParam<oxa::result_t>
{};

TEST_P(SendingARecord, PostsACopyAndDestroysItWhateverThePostAnswers)
{
    CountingAllocator allocator;
    FakeStatistics statistics;
    Sample record;
    record.number = 17;
    record.text = "long enough to need a block of its own";

    EXPECT_CALL(statistics, Post(_, SomeNotify())).WillOnce(Invoke([&](const oxa::SerObjHolder* holder, auto*) {
        EXPECT_NE(holder->Object(), &record);
        EXPECT_EQ(*static_cast<const Sample*>(holder->Object()), record);
        EXPECT_EQ(holder->Descriptor(), oxa::ser::DescriptorOf<Sample>());
        EXPECT_EQ(holder->AllocatorService(), &allocator);
        EXPECT_EQ(allocator.LiveBlocks(), 1U);
        return GetParam();
    }));

    EXPECT_EQ(oxa::Send(record, &allocator, SomeNotify(), &statistics), GetParam());

    EXPECT_EQ(allocator.LiveBlocks(), 0U);
    EXPECT_EQ(allocator.References(), 0);
    EXPECT_EQ(statistics.References(), 0) << "the caller keeps its own reference";
}

INSTANTIATE_TEST_SUITE_P(PostAnswers, SendingARecord,
                         ::testing::Values(oxa::result::Ok, oxa::result::InvalidArgument, oxa::result::False));

TEST(Send, WithoutMemoryForTheCopyPostsNothing)
{
    CountingAllocator allocator;
    FakeStatistics statistics;
    EXPECT_CALL(statistics, Post(_, _)).Times(0);
    allocator.FailRequest(1);
    EXPECT_THROW(oxa::Send(Sample(), &allocator, nullptr, &statistics), std::bad_alloc);
}

TEST(Send, RefusesAViewWithoutRecordOrDescriptorAndAMissingService)
{
    FakeStatistics statistics;
    const Sample record;
    EXPECT_CALL(statistics, Post(_, _)).Times(0);
    EXPECT_THROW(oxa::Send(oxa::SerObjView{nullptr, oxa::ser::DescriptorOf<Sample>(), nullptr}, nullptr, &statistics),
                 oxa::CheckFailedException);
    EXPECT_THROW(oxa::Send(oxa::SerObjView{&record, nullptr, nullptr}, nullptr, &statistics),
                 oxa::CheckFailedException);
    EXPECT_THROW(oxa::Send(record, nullptr, nullptr, nullptr), oxa::CheckFailedException);
}

} // namespace
