/*
 * Checks how answers of the URL service become the items of a response, and how request and answer
 * lists read in a trace. Answer and Entries build the service's side of the data, and ItemOf turns
 * a converted item into a comparable value of URL, colour, categories, malware flag and phishing
 * flag. The printing cases write through a real trace record and compare the text that the tracer
 * kept. The functions under test are called directly, without a component or a service.
 */
#include "host/tracer.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"
#include "services/webnetstat/url_info_conversion.h"
#include "webnetstat_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <string>
#include <vector>

namespace {

using pnx::qmr4urls::UrlInfo;
using pnx::qmr4urls::UrlInfos;
using pnx::qmr4urls::UrlRequests;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::tests::Item;
using wz::tests::ItemOf;

// Cache policy and lifetime are the same in each answer, so the printed texts below can count on 7
// and 3600.
UrlInfo Answer(std::uint8_t verdict, std::vector<std::uint16_t> categories = {}, std::uint8_t pnxError = 0,
               std::uint8_t fishing = 0, std::uint8_t malware = 0)
{
    UrlInfo answer;
    answer.verdict = verdict;
    answer.categories.append(categories.begin(), categories.end());
    answer.pnxError = pnxError;
    answer.fishing = fishing;
    answer.malware = malware;
    answer.cachePolicy = 7;
    answer.ttl = 3600;
    return answer;
}

UrlRequests Entries(const std::vector<std::string>& urls)
{
    UrlRequests entries;
    for (const std::string& url : urls) {
        pnx::qmr4urls::UrlRequest entry;
        entry.url = oxa::string8_t(url);
        entries.push_back(entry);
    }
    return entries;
}

struct ConversionCase
{
    const char* what;
    UrlInfo answer;
    Item expected;
};

// Verdicts 0, 1 and 2 give the colours 2, 3 and 1. A threat field counts as set when it is not
// zero, so a fishing value of 9 gives plain true. An error in the answer is looked at before the
// verdict: verdict 3 with pnxError 1 gives colour 2, where verdict 3 alone throws.
TEST(UrlInfoConversion, GivesColourCategoriesAndThreatsOfEachAnswer)
{
    const ConversionCase cases[] = {
        {"verdict 0", Answer(0, {112}), {"", 2, {112}, false, false}},
        {"verdict 1 with categories", Answer(1, {5, 12}), {"", 3, {5, 12}, false, false}},
        {"verdict 2, malware", Answer(2, {}, 0, 0, 1), {"", 1, {}, true, false}},
        {"verdict 2, phishing", Answer(2, {}, 0, 9, 0), {"", 1, {}, false, true}},
        // No answer: nothing else of the item counts, a verdict outside the table neither.
        {"pnxError", Answer(2, {5}, 1, 1, 1), {"", 2, {}, false, false}},
        {"pnxError, unknown verdict", Answer(3, {}, 1), {"", 2, {}, false, false}},
    };
    for (const auto& [what, answer, expected] : cases) {
        EXPECT_EQ(ItemOf(webnetstat::ConvertUrlInfo(answer)), expected) << what;
    }
}

TEST(UrlInfoConversion, AVerdictOutsideTheTableFailsTheWholeList)
{
    EXPECT_THROW(webnetstat::VerdictToColor(3), oxa::RuntimeError);
    oxa::types::vector_t<webnetstat::WebNetStatURLInfo> items;
    // The first answer would convert, the second has no colour. The call must throw for the list
    // as a whole rather than skip the bad answer.
    const UrlInfos answers{Answer(1), Answer(3)};
    try {
        webnetstat::ConvertUrlInfos(answers, items);
        FAIL() << "converted";
    } catch (const oxa::RuntimeError& error) {
        EXPECT_EQ(std::u16string_view(error.Description().view()), u"Invalid argument");
    }
}

TEST(UrlInfoConversion, ConvertsListsInOrderAfterWhatIsThere)
{
    oxa::types::vector_t<webnetstat::WebNetStatURLInfo> items;
    // An item that is there before the call, to show that conversion appends and does not clear
    // the list.
    items.push_back(webnetstat::MakeNoDataAnswer(oxa::string8_t("http://localhost/")));
    webnetstat::ConvertUrlInfos({Answer(2, {}, 0, 0, 1), Answer(1, {5, 12})}, items);
    std::vector<Item> converted;
    for (const auto& info : items) {
        converted.push_back(ItemOf(info));
    }
    EXPECT_THAT(converted, ElementsAre(wz::tests::NoData("http://localhost/"), Item{"", 1, {}, true, false},
                                       Item{"", 3, {5, 12}, false, false}));
}

TEST(UrlInfoConversion, LocalAnswersReplaceTheItemsAndKeepTheContext)
{
    webnetstat::WebNetStatURLsResponse response;
    // The context ties the response to its request, so only the items may be replaced: the item
    // added next must go, the 42 must stay.
    response.context.context = 42;
    response.items.push_back(webnetstat::ConvertUrlInfo(Answer(1)));
    webnetstat::MakeLocalAnswers(Entries({"http://localhost/", "http://intranet/a"}), response);
    std::vector<Item> items;
    for (const auto& info : response.items) {
        items.push_back(ItemOf(info));
    }
    EXPECT_THAT(items, ElementsAre(wz::tests::NoData("http://localhost/"), wz::tests::NoData("http://intranet/a")));
    EXPECT_EQ(response.context.context, 42U);

    // An empty request is no special case: the two items of the call before are cleared and none
    // are added.
    webnetstat::MakeLocalAnswers({}, response);
    EXPECT_THAT(response.items, IsEmpty());
}

// The text that `write` puts into one trace record.
template <class Write>
std::string Printed(Write write)
{
    // A tracer of its own for each call, so that one record is all it can hold. The inner block
    // ends the record before the tracer is read. With no record, or more than one, the returned
    // text matches no expected value and the comparison fails.
    wz::host::Tracer tracer;
    {
        oxa::tracer::RecordStream record(&tracer, oxa::trace_level::Info);
        write(record);
        record.Commit();
    }
    const auto records = tracer.Records();
    return records.size() == 1 ? records[0].text : "no record";
}

TEST(UrlInfoConversion, PrintsUrlAndAnswerLists)
{
    const UrlRequests none;
    const UrlRequests two = Entries({"http://a.example.com/", "http://b.example.com/x"});
    const UrlInfos noAnswers;
    const UrlInfos answers{Answer(1, {5, 12}), Answer(2, {}, 1, 0, 1)};
    struct PrintCase
    {
        std::string printed;
        const char* expected;
    };
    // Each text is made while the array is built. The last case shows that the list printer sets
    // no base of its own: with std::hex, category 12 prints as c and 3600 as e10.
    const PrintCase cases[] = {
        {Printed([&](auto& record) { record << webnetstat::PrintedUrls{none}; }), "[]"},
        {Printed([&](auto& record) { record << webnetstat::PrintedUrls{two}; }),
         "[ { url=http://a.example.com/ }, { url=http://b.example.com/x } ]"},
        {Printed([&](auto& record) { record << webnetstat::PrintedAnswers{noAnswers}; }), "[]"},
        {Printed([&](auto& record) { record << webnetstat::PrintedAnswers{UrlInfos{Answer(0)}}; }),
         "[ { verdict=0, categories=[], cachePolicy=7, ttl=3600, pnxError=0, fishing=0, malware=0 } ]"},
        {Printed([&](auto& record) { record << webnetstat::PrintedAnswers{answers}; }),
         "[ { verdict=1, categories=[ 5, 12 ], cachePolicy=7, ttl=3600, pnxError=0, fishing=0, malware=0 }, "
         "{ verdict=2, categories=[], cachePolicy=7, ttl=3600, pnxError=1, fishing=0, malware=1 } ]"},
        // Numbers follow the record's base.
        {Printed([&](auto& record) { record << std::hex << webnetstat::PrintedAnswers{UrlInfos{Answer(1, {12})}}; }),
         "[ { verdict=1, categories=[ c ], cachePolicy=7, ttl=e10, pnxError=0, fishing=0, malware=0 } ]"},
    };
    for (const auto& [printed, expected] : cases) {
        EXPECT_EQ(printed, expected);
    }
}

} // namespace
