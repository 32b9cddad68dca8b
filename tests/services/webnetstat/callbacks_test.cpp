// The registry of pending lookups and the callback of one lookup, driven through their interfaces.
#include "host/core_services.h"
#include "host/host_object.h"
#include "internal/oxa/object_client.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "services/webnetstat/qmr_callback_manager.h"
#include "services/webnetstat/qmr_url_info_async_callback.h"
#include "webnetstat_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using pnx::qmr4urls::IUrlInfoAsyncCallback;
using pnx::qmr4urls::UrlInfo;
using pnx::qmr4urls::UrlInfos;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using wz::tests::Item;
using wz::tests::NoData;

constexpr oxa::result_t CheckFailed = oxa::result::UnknownException;
constexpr const char* HandleResultName = "webnetstat::QmrUrlInfoAsyncCallback::HandleResult";

class CallbackProbe final : public wz::host::HostObject<IUrlInfoAsyncCallback>
{
public:
    oxa::result_t HandleResult(oxa::result_t /*result*/, const UrlInfos& /*answers*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

class CallbackManager : public ::testing::Test
{
protected:
    // The callback that Take hands out for `key`, released again; null when there is none.
    IUrlInfoAsyncCallback* Take(const void* key)
    {
        oxa::objptr_t<IUrlInfoAsyncCallback> taken;
        EXPECT_GE(m_manager->Take(key, taken.Receive()), oxa::result::Ok);
        return taken.Get();
    }

    wz::host::CoreServices m_core;
    const oxa::objptr_t<webnetstat::ICallbackManager> m_manager =
        oxa::CreateInstance<webnetstat::ICallbackManager, webnetstat::QmrCallbackManager>(&m_core.locator);
    const oxa::objptr_t<webnetstat::ICallbackRemover> m_remover =
        oxa::query_interface_cast<webnetstat::ICallbackRemover>(m_manager.Get());
    CallbackProbe m_first;
    CallbackProbe m_second;
    int m_firstKey = 0;
    int m_secondKey = 0;
};

TEST_F(CallbackManager, TakesTheOldestRegistrationOfAKeyFirst)
{
    ASSERT_EQ(m_manager->Register(&m_firstKey, &m_first), oxa::result::Ok);
    ASSERT_EQ(m_manager->Register(&m_secondKey, &m_second), oxa::result::Ok);
    ASSERT_EQ(m_manager->Register(&m_firstKey, &m_second), oxa::result::Ok);

    EXPECT_EQ(Take(&m_firstKey), &m_first);
    EXPECT_EQ(Take(&m_firstKey), &m_second);
    IUrlInfoAsyncCallback* untouched = &m_first;
    EXPECT_EQ(m_manager->Take(&m_firstKey, &untouched), oxa::result::False);
    EXPECT_EQ(untouched, &m_first);
    EXPECT_EQ(Take(&m_secondKey), &m_second);
    EXPECT_EQ(m_first.References(), 0);
    EXPECT_EQ(m_second.References(), 0);
}

TEST_F(CallbackManager, RemovesTheOldestPairOfACallback)
{
    ASSERT_EQ(m_manager->Register(&m_firstKey, &m_first), oxa::result::Ok);
    ASSERT_EQ(m_manager->Register(&m_secondKey, &m_first), oxa::result::Ok);

    EXPECT_EQ(m_remover->Remove(&m_first), oxa::result::Ok);
    EXPECT_EQ(m_first.References(), 1);
    EXPECT_EQ(Take(&m_firstKey), nullptr);
    EXPECT_EQ(m_remover->Remove(&m_first), oxa::result::Ok);
    EXPECT_EQ(m_remover->Remove(&m_first), oxa::result::False);
    EXPECT_EQ(m_first.References(), 0);
}

TEST_F(CallbackManager, RefusesNullArgumentsAndKeepsTheRegistry)
{
    ASSERT_EQ(m_manager->Register(&m_firstKey, &m_first), oxa::result::Ok);
    IUrlInfoAsyncCallback* out = nullptr;
    EXPECT_EQ(m_manager->Register(nullptr, &m_second), CheckFailed);
    EXPECT_EQ(m_manager->Register(&m_secondKey, nullptr), CheckFailed);
    EXPECT_EQ(m_manager->Take(nullptr, &out), CheckFailed);
    EXPECT_EQ(m_manager->Take(&m_firstKey, nullptr), CheckFailed);
    EXPECT_EQ(m_remover->Remove(nullptr), CheckFailed);
    EXPECT_EQ(m_second.References(), 0);
    EXPECT_EQ(Take(&m_firstKey), &m_first);
}

TEST_F(CallbackManager, RemoveAllReleasesEveryCallback)
{
    ASSERT_EQ(m_manager->Register(&m_firstKey, &m_first), oxa::result::Ok);
    ASSERT_EQ(m_manager->Register(&m_firstKey, &m_second), oxa::result::Ok);
    ASSERT_EQ(m_manager->Register(&m_secondKey, &m_second), oxa::result::Ok);

    EXPECT_EQ(m_manager->RemoveAll(), oxa::result::Ok);
    EXPECT_EQ(m_first.References(), 0);
    EXPECT_EQ(m_second.References(), 0);
    EXPECT_EQ(Take(&m_firstKey), nullptr);
}

// A remover that answers as it is told, so that the callback's own step out of the registry shows.
class RemoverProbe final : public wz::host::HostObject<webnetstat::ICallbackRemover>
{
public:
    explicit RemoverProbe(oxa::result_t answer) : m_answer(answer)
    {}

    oxa::result_t Remove(IUrlInfoAsyncCallback* /*callback*/) noexcept override
    {
        ++m_calls;
        return m_answer;
    }

    int Calls() const noexcept
    {
        return m_calls;
    }

private:
    oxa::result_t m_answer;
    int m_calls = 0;
};

UrlInfo Answer(std::uint8_t verdict, std::vector<std::uint16_t> categories = {}, bool malware = false)
{
    UrlInfo answer;
    answer.verdict = verdict;
    answer.categories.append(categories.begin(), categories.end());
    answer.malware = malware ? 1 : 0;
    return answer;
}

pnx::qmr4urls::UrlRequest Entry(const char* url)
{
    pnx::qmr4urls::UrlRequest entry;
    entry.url = url;
    return entry;
}

// Posted in this order: a cloud URL, a local one, a cloud one.
webnetstat::SplitUrls PostedUrls()
{
    webnetstat::SplitUrls urls;
    urls.cloud.push_back(Entry("http://www.example.org/"));
    urls.cloud.push_back(Entry("http://malware.example.com/"));
    urls.local.push_back(Entry("http://localhost/"));
    urls.isLocal = {false, true, false};
    return urls;
}

std::vector<Item> FailedLookup()
{
    return {NoData("http://www.example.org/"), NoData("http://localhost/"), NoData("http://malware.example.com/")};
}

struct AnswerCase
{
    const char* what;
    oxa::result_t result;
    UrlInfos answers;
    oxa::result_t returned;
    std::vector<Item> items;
    // A part of the one error record; none when empty.
    std::string error;

    friend void PrintTo(const AnswerCase& answer, std::ostream* stream)
    {
        *stream << answer.what;
    }
};

class AsyncCallback : public ::testing::TestWithParam<AnswerCase>
{
protected:
    wz::host::CoreServices m_core;
    wz::tests::ResponseProbe m_notify;
};

TEST_P(AsyncCallback, AnswersEveryPostedUrlOnceInPostedOrder)
{
    const AnswerCase& answer = GetParam();
    {
        RemoverProbe remover(oxa::result::Ok);
        const auto callback = oxa::CreateObject<IUrlInfoAsyncCallback, webnetstat::QmrUrlInfoAsyncCallback>(
            &m_core.locator, &m_core.locator, PostedUrls(), &m_notify, &remover);
        EXPECT_EQ(callback->HandleResult(answer.result, answer.answers), answer.returned);
        EXPECT_EQ(remover.Calls(), 1);
    }
    const auto responses = m_notify.Responses();
    ASSERT_EQ(responses.size(), 1U);
    EXPECT_EQ(responses[0].context, webnetstat::WebNetStatContext::NoContext);
    EXPECT_EQ(responses[0].items, answer.items);

    std::vector<std::string> errors;
    for (const auto& record : m_core.tracer.Records()) {
        if (record.level == oxa::trace_level::Error) {
            errors.push_back(record.text);
        }
    }
    if (answer.error.empty()) {
        EXPECT_THAT(errors, IsEmpty());
    } else {
        EXPECT_THAT(errors, ElementsAre(HasSubstr(answer.error)));
    }
    EXPECT_EQ(m_notify.References(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AsyncCallback,
    ::testing::Values(
        AnswerCase{"answered",
                   0,
                   {Answer(1, {5, 12}), Answer(2, {}, true)},
                   0,
                   {wz::tests::GoodOrg("http://www.example.org/"), NoData("http://localhost/"),
                    wz::tests::Malware("http://malware.example.com/")},
                   ""},
        AnswerCase{"positive code", 1, {}, 0, FailedLookup(), std::string(HandleResultName) + " error from PNX: 1"},
        AnswerCase{"failure code",
                   oxa::result::UnspecifiedError,
                   {},
                   0,
                   FailedLookup(),
                   std::string(HandleResultName) + " error from PNX: 8000004b"},
        AnswerCase{"one answer short",
                   0,
                   {Answer(1)},
                   0,
                   FailedLookup(),
                   std::string(HandleResultName) + " wrong number of answers from PNX: 1 for 2 urls"},
        AnswerCase{"one answer too many",
                   0,
                   {Answer(1), Answer(1), Answer(1)},
                   0,
                   FailedLookup(),
                   " wrong number of answers from PNX: 3 for 2 urls"},
        // The failure is the conversion's, and its code goes back to the service.
        AnswerCase{"unknown verdict",
                   0,
                   {Answer(1), Answer(3)},
                   oxa::result::UnknownException,
                   FailedLookup(),
                   "Invalid argument"}),
    [](const auto& test) {
        std::string name = test.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(AsyncCallbackFlags, RefusesFlagsThatDoNotCountItsLists)
{
    // PostedUrls has two cloud URLs and one local one.
    const std::vector<bool> wrongFlags[] = {
        {false, true},
        {false, true, false, false},
        {true, true, false},
        {false, true, true, false},
    };
    for (const std::vector<bool>& isLocal : wrongFlags) {
        wz::host::CoreServices core;
        wz::tests::ResponseProbe notify;
        RemoverProbe remover(oxa::result::Ok);
        webnetstat::SplitUrls urls = PostedUrls();
        urls.isLocal = isLocal;
        const auto callback = oxa::CreateObject<IUrlInfoAsyncCallback, webnetstat::QmrUrlInfoAsyncCallback>(
            &core.locator, &core.locator, std::move(urls), &notify, &remover);
        EXPECT_EQ(callback->HandleResult(oxa::result::Ok, {Answer(1), Answer(1)}), CheckFailed)
            << ::testing::PrintToString(isLocal);
        EXPECT_EQ(notify.Count(), 0U) << ::testing::PrintToString(isLocal);
    }
}

TEST(AsyncCallbackRegistry, TracesOnlyARemoverThatFails)
{
    struct RemoverCase
    {
        oxa::result_t removed;
        bool traced;
    };
    for (const auto& [removed, traced] :
         {RemoverCase{oxa::result::Ok, false},
          // A Cancel took the callback out first.
          RemoverCase{oxa::result::False, false}, RemoverCase{oxa::result::UnspecifiedError, true}}) {
        wz::host::CoreServices core;
        wz::tests::ResponseProbe notify;
        RemoverProbe remover(removed);
        const auto callback = oxa::CreateObject<IUrlInfoAsyncCallback, webnetstat::QmrUrlInfoAsyncCallback>(
            &core.locator, &core.locator, PostedUrls(), &notify, &remover);
        EXPECT_EQ(callback->HandleResult(oxa::result::Ok, {Answer(1), Answer(1)}), oxa::result::Ok);
        EXPECT_EQ(notify.Count(), 1U) << removed;
        const std::vector<wz::host::TraceRecord> expected{
            {oxa::trace_level::Error,
             std::string(HandleResultName) + " couldn't delete callback from callback manager!"}};
        std::vector<wz::host::TraceRecord> errors;
        for (const auto& record : core.tracer.Records()) {
            if (record.level == oxa::trace_level::Error) {
                errors.push_back(record);
            }
        }
        EXPECT_EQ(errors, traced ? expected : std::vector<wz::host::TraceRecord>{}) << removed;
    }
}

} // namespace
