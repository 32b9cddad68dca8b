#include "app_ctrl/process_monitor.h"
#include "host/process_monitor.h"
#include "internal/helpers/user_info/extract_user_id.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/unanswering_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using ::testing::ElementsAre;

constexpr std::uint32_t BrowserPid = 4100;
constexpr std::uint32_t UnknownPid = 4242;

oxa::objptr_t<app_ctrl::IProcessMonitor> Monitor()
{
    wz::host::ProcessRecord browser;
    browser.processId = BrowserPid;
    browser.userSid = {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0};
    return wz::host::CreateProcessMonitor(
        std::make_shared<const wz::host::ProcessTable>(wz::host::ProcessTable{browser}));
}

std::vector<unsigned char> Bytes(const oxa::bytes_t& bytes)
{
    return {bytes.begin(), bytes.end()};
}

oxa::result_t CodeOf(std::uint32_t processId, app_ctrl::IProcessMonitor* monitor)
{
    try {
        wz::helpers::GetUserId(processId, monitor);
    } catch (const oxa::CheckResultFailedException& error) {
        return error.Code();
    }
    return oxa::result::Ok;
}

TEST(UserId, IsTheSidOfTheProcesssUser)
{
    const auto monitor = Monitor();
    EXPECT_THAT(Bytes(wz::helpers::GetUserId(BrowserPid, monitor.Get())),
                ElementsAre(1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0));
}

TEST(UserId, OfAnUnknownProcessOrWithoutAMonitorFails)
{
    const auto monitor = Monitor();
    EXPECT_EQ(CodeOf(UnknownPid, monitor.Get()), oxa::result::NotFound);
    EXPECT_THROW(wz::helpers::detail::GetUserObjectByPid(BrowserPid, nullptr), oxa::CheckFailedException);
}

// A process whose user the host answers for with `answer` and one byte.
class FakeProcess : public wz::test::UnansweringProcess<>
{
public:
    explicit FakeProcess(oxa::result_t answer) : m_answer(answer)
    {}

    oxa::result_t GetUserSid(oxa::bytes_t* sid) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            sid->push_back(7);
            return m_answer;
        });
    }

private:
    oxa::result_t m_answer;
};

// Any answer but 0 is a failure, a success with a negative answer included.
TEST(UserIdText, IsTakenOnlyFromAPlainSuccess)
{
    FakeProcess plain(oxa::result::Ok);
    EXPECT_THAT(Bytes(wz::helpers::detail::GetUserIdText(plain)), ElementsAre(7));
    for (const oxa::result_t answer : {oxa::result::False, oxa::result::AccessDenied}) {
        FakeProcess process(answer);
        try {
            wz::helpers::detail::GetUserIdText(process);
            ADD_FAILURE() << "no exception for " << answer;
        } catch (const oxa::CheckResultFailedException& error) {
            EXPECT_EQ(error.Code(), answer);
        }
    }
}

} // namespace
