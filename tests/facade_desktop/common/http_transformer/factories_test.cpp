// The three transformer factories as the host gets them, through the class-table entry: their
// interfaces, their media-type lists and settings, what each answers for a message, and how their
// creation and their calls fail.
#include "transformer_test_host.h"
#include "wz/http_transformer/transformer_factories.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace wz::tests;
namespace http_transformer = wz::http_transformer;

constexpr oxa::clsid_t Utf8 = http_transformer::Utf8TransformerFactoryClassId;
constexpr oxa::clsid_t PersonalInfo = http_transformer::Utf8PersonalInfoTransformerFactoryClassId;
constexpr oxa::clsid_t UrlEncoding = http_transformer::UrlEncodingTransformerFactoryClassId;
constexpr oxa::result_t Unnecessary = pipeline::TransformationUnnecessary;
constexpr oxa::result_t Unsupported = pipeline::UnsupportedContentType;
// The tests below expect this code for null arguments, for an out pointer that is already set, and
// for a header that fails.
constexpr oxa::result_t ContractViolation = oxa::result::UnknownException;

using TypeTable = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Turns the list into standard containers that googletest can compare and print. The order is
// kept, so a comparison also fails when the same types come in another order.
TypeTable ToTable(const http_transformer::SupportedContentTypes& types)
{
    TypeTable table;
    for (const auto& item : types) {
        std::vector<std::string> subtypes;
        for (const auto& subtype : item.subtypes) {
            subtypes.emplace_back(subtype.view());
        }
        table.emplace_back(std::string(item.type.view()), std::move(subtypes));
    }
    return table;
}

// The allocator is handed to the outer list, to each subtype list and to each text. A test can
// therefore build a list on the host's allocator and then make a copy of it run out of memory.
http_transformer::SupportedContentTypes FromTable(const TypeTable& table, oxa::IAllocator* allocator = nullptr)
{
    const oxa::Allocator<char> textAllocator(allocator);
    http_transformer::SupportedContentTypes types{oxa::Allocator<http_transformer::SupportedContentType>(allocator)};
    for (const auto& [type, subtypes] : table) {
        http_transformer::SupportedContentType item{
            oxa::string8_t(type.c_str(), textAllocator),
            oxa::types::vector_t<oxa::string8_t>(oxa::Allocator<oxa::string8_t>(allocator))};
        for (const auto& subtype : subtypes) {
            item.subtypes.push_back(oxa::string8_t(subtype.c_str(), textAllocator));
        }
        types.push_back(std::move(item));
    }
    return types;
}

// Written out in full and in order, because StartsWithItsDefaultList compares it exactly. It has
// no empty type, so a message without a Content-Type is Unsupported for this factory.
TypeTable Utf8Defaults()
{
    return {
        {"text",
         {"html", "javascript", "plain", "richtext", "rtf", "tab-separated-values", "uri-list", "xml",
          "xml-external-parsed-entity", "csv", "comma-separated-values", "enriched", "example", "json",
          "rfc822-headers", "x-javascript", "x-json"}},
        {"application",
         {"html", "javascript", "json", "rtf", "xml", "xml-dtd", "xml-external-parsed-entity", "xmpp+xml", "xop+xml",
          "xslt+xml", "xv+xml", "x-javascript", "x-www-form-urlencoded"}},
    };
}

// The Utf8 list with two additions. The pair of empty strings is the entry that a message without
// a Content-Type matches, so such a message is not refused as Unsupported.
TypeTable PersonalInfoDefaults()
{
    TypeTable table = Utf8Defaults();
    table.emplace_back("multipart", std::vector<std::string>{"form-data"});
    table.emplace_back("", std::vector<std::string>{""});
    return table;
}

// Here too the empty pair admits a request without a Content-Type, for which this factory makes a
// transformer.
TypeTable UrlEncodingDefaults()
{
    return {{"application", {"x-www-form-urlencoded"}}, {"", {""}}};
}

// One factory class as its interfaces reach it.
struct FactoryClass
{
    // Becomes the suffix of the test name, so it has to be unique and may hold only characters
    // that googletest accepts there.
    const char* name;
    // The C++ class name as it appears in the trace of a failed construction.
    const char* className;
    oxa::clsid_t classId;
    // The IDs that QueryInterface must answer; the interface test expects a refusal for IDs it
    // tries that are not in this list.
    std::vector<oxa::iid_t> interfaces;
    bool hasResponseSide;
    TypeTable defaults;
    // The construct and settings interfaces are different types for each class. These three
    // functions hide that behind one signature, so a single test body serves all the factories.
    std::function<oxa::result_t(oxa::IObject&, const http_transformer::SupportedContentTypes*)> construct;
    std::function<oxa::result_t(oxa::IObject&, const http_transformer::SupportedContentTypes*)> setSettings;
    std::function<oxa::result_t(oxa::IObject&, http_transformer::SupportedContentTypes*)> getSettings;
};

void PrintTo(const FactoryClass& factory, std::ostream* out)
{
    *out << factory.name;
}

// Fills a FactoryClass from the two interface types. The lambdas capture nothing and query the
// interface anew on each call, so the description holds no reference to a factory.
template <class Construct, class Settings>
FactoryClass Describe(const char* name, const char* className, oxa::clsid_t classId, bool hasResponseSide,
                      TypeTable defaults)
{
    std::vector<oxa::iid_t> interfaces{pipeline::IRequestTransformerFactory::Iid};
    // The URL decoder has no response side; leaving the ID out makes the interface test require
    // that it is refused.
    if (hasResponseSide) {
        interfaces.push_back(pipeline::IResponseTransformerFactory::Iid);
    }
    interfaces.push_back(Construct::Iid);
    interfaces.push_back(Settings::Iid);
    return {name,
            className,
            classId,
            std::move(interfaces),
            hasResponseSide,
            std::move(defaults),
            [](oxa::IObject& factory, const http_transformer::SupportedContentTypes* types) {
                return oxa::query_interface_cast<Construct>(&factory)->Construct(types);
            },
            [](oxa::IObject& factory, const http_transformer::SupportedContentTypes* types) {
                return oxa::query_interface_cast<Settings>(&factory)->SetSettings(types);
            },
            [](oxa::IObject& factory, http_transformer::SupportedContentTypes* types) {
                return oxa::query_interface_cast<Settings>(&factory)->GetSettings(types);
            }};
}

std::vector<FactoryClass> FactoryClasses()
{
    return {
        Describe<http_transformer::IUtf8TransformerConstruct, http_transformer::IUtf8TransformerSettings>(
            "Utf8", "Utf8TransformerFactory", Utf8, true, Utf8Defaults()),
        Describe<http_transformer::IUtf8PersonalInfoTransformerConstruct,
                 http_transformer::IUtf8PersonalInfoTransformerSettings>(
            "PersonalInfo", "Utf8PersonalInfoTransformerFactory", PersonalInfo, true, PersonalInfoDefaults()),
        Describe<http_transformer::IUrlEncodingTransformerConstruct, http_transformer::IUrlEncodingTransformerSettings>(
            "UrlEncoding", "UrlEncodingTransformerFactory", UrlEncoding, false, UrlEncodingDefaults()),
    };
}

// Runs each test once per factory class, on a host of its own, so settings and traces do not carry
// over between tests.
class EveryFactory : public ::testing::TestWithParam<FactoryClass>
{
protected:
    oxa::objptr_t<oxa::IObject> Factory()
    {
        return m_host.Make(GetParam().classId);
    }

    // Outlives the factories, which are locals of the test bodies, so the services and the
    // allocator they were made with are still there when they are released.
    TransformerHost m_host;
};

TEST_P(EveryFactory, AnswersItsInterfacesInOrderAndNoOther)
{
    const auto factory = Factory();
    void* zero = nullptr;
    ASSERT_EQ(factory->QueryInterface(0, &zero), oxa::result::Ok);
    // A successful QueryInterface hands out a counted reference, which is released at once.
    // `factory` keeps the object alive, so the two addresses can still be compared below.
    static_cast<oxa::IObject*>(zero)->Release();
    void* request = nullptr;
    ASSERT_EQ(factory->QueryInterface(pipeline::IRequestTransformerFactory::Iid, &request), oxa::result::Ok);
    static_cast<oxa::IObject*>(request)->Release();
    EXPECT_EQ(zero, request) << "the ID 0 answers the first interface, the request side";

    for (const oxa::iid_t iid : GetParam().interfaces) {
        void* found = nullptr;
        ASSERT_EQ(factory->QueryInterface(iid, &found), oxa::result::Ok) << std::hex << iid;
        static_cast<oxa::IObject*>(found)->Release();
    }
    // A mix of IDs foreign to all three factories and IDs that belong to some of them. The loop
    // skips those that the current class does list, so UrlEncoding is asked for the response side
    // and PersonalInfo for the Utf8 settings.
    const std::vector<oxa::iid_t> others{
        pipeline::ITransformer::Iid,
        oxa::IObjectFactory::Iid,
        http_transformer::IUtf8TransformerSettings::Iid,
        http_transformer::IUrlEncodingTransformerConstruct::Iid,
        pipeline::IResponseTransformerFactory::Iid,
    };
    for (const oxa::iid_t iid : others) {
        if (std::ranges::find(GetParam().interfaces, iid) != GetParam().interfaces.end()) {
            continue;
        }
        // Starts as a non-null address, so the check below shows that a refusal writes null to the
        // out pointer.
        void* found = &m_host;
        EXPECT_EQ(factory->QueryInterface(iid, &found), oxa::result::NoInterface) << std::hex << iid;
        EXPECT_EQ(found, nullptr);
    }
}

TEST_P(EveryFactory, StartsWithItsDefaultList)
{
    const auto factory = Factory();
    http_transformer::SupportedContentTypes types;
    ASSERT_EQ(GetParam().getSettings(*factory, &types), oxa::result::Ok);
    EXPECT_EQ(ToTable(types), GetParam().defaults);
}

TEST_P(EveryFactory, ConstructAndSetSettingsReplaceTheListAndTheLastCallWins)
{
    const auto factory = Factory();
    const TypeTable first{{"image", {"png"}}};
    const TypeTable second{{"text", {"csv"}}, {"", {""}}};
    http_transformer::SupportedContentTypes types;

    const auto firstList = FromTable(first);
    const auto secondList = FromTable(second);

    ASSERT_EQ(GetParam().construct(*factory, &firstList), oxa::result::Ok);
    ASSERT_EQ(GetParam().getSettings(*factory, &types), oxa::result::Ok);
    EXPECT_EQ(ToTable(types), first);

    // Three replacements in a row without reading in between: whichever of the two methods comes
    // last decides, so neither may keep a list of its own or refuse a second call.
    ASSERT_EQ(GetParam().setSettings(*factory, &secondList), oxa::result::Ok);
    ASSERT_EQ(GetParam().construct(*factory, &firstList), oxa::result::Ok);
    ASSERT_EQ(GetParam().setSettings(*factory, &secondList), oxa::result::Ok);
    // Fills the out list beforehand, so that entries left over from it would show in the
    // comparison.
    types = FromTable({{"junk", {"junk"}}});
    ASSERT_EQ(GetParam().getSettings(*factory, &types), oxa::result::Ok);
    EXPECT_EQ(ToTable(types), second) << "the out list is replaced, not appended to";

    // The list in force decides: image/png is no longer supported, text/csv is.
    FakeHeader png{{"Content-Type", "image/png; charset=koi8-r"}};
    FakeHeader csv{{"Content-Type", "text/csv; charset=koi8-r"}};
    // For a type outside its list the URL decoder answers Unnecessary, while the two UTF-8
    // factories answer Unsupported.
    const oxa::result_t notListed = GetParam().classId == UrlEncoding ? Unnecessary : Unsupported;
    EXPECT_EQ(CreateForRequest(*factory, "http://example.com/", png).result, notListed);
    // The charset is not UTF-8, so the UTF-8 factories have something to convert and do not answer
    // Unnecessary.
    EXPECT_EQ(CreateForRequest(*factory, "http://example.com/", csv).result, oxa::result::Ok);
}

TEST_P(EveryFactory, AnEmptyListSupportsNothing)
{
    const auto factory = Factory();
    const http_transformer::SupportedContentTypes empty;
    ASSERT_EQ(GetParam().setSettings(*factory, &empty), oxa::result::Ok);
    const oxa::result_t notListed = GetParam().classId == UrlEncoding ? Unnecessary : Unsupported;
    // The first value is a field that is present but empty; a header with no field at all is tried
    // separately after the loop.
    for (const char* contentType : {"", "text/html; charset=koi8-r", "application/x-www-form-urlencoded"}) {
        FakeHeader header{{"Content-Type", contentType}};
        EXPECT_EQ(CreateForRequest(*factory, "http://example.com/", header).result, notListed) << contentType;
        if (GetParam().hasResponseSide) {
            EXPECT_EQ(CreateForResponse(*factory, "http://example.com/", header).result, Unsupported) << contentType;
        }
    }
    FakeHeader none;
    EXPECT_EQ(CreateForRequest(*factory, "http://example.com/", none).result, notListed);
}

TEST_P(EveryFactory, RefusesNullSettingsAndKeepsTheListWhenACopyFails)
{
    const auto factory = Factory();
    // A null argument must come back as a code and not as an exception, and each of the three
    // calls must leave one error record.
    EXPECT_EQ(GetParam().construct(*factory, nullptr), ContractViolation);
    EXPECT_EQ(GetParam().setSettings(*factory, nullptr), ContractViolation);
    EXPECT_EQ(GetParam().getSettings(*factory, nullptr), ContractViolation);
    EXPECT_EQ(m_host.RecordsAt(oxa::trace_level::Error).size(), 3U);

    // Built on the host's allocator before the failure is armed, so the refused request falls
    // inside SetSettings and not in the building of this list.
    const auto hostList = FromTable({{"image", {"png", "gif"}}}, &m_host.core.allocator);
    m_host.core.allocator.FailRequest(1);
    EXPECT_EQ(GetParam().setSettings(*factory, &hostList), oxa::result::OutOfMemory);
    http_transformer::SupportedContentTypes types;
    ASSERT_EQ(GetParam().getSettings(*factory, &types), oxa::result::Ok);
    // A failed copy must not leave a partial or empty list behind: the defaults are still in
    // force, so the new list may replace the old one only once it is complete.
    EXPECT_EQ(ToTable(types), GetParam().defaults);
}

TEST_P(EveryFactory, FailsCleanlyWhereverItsCreationRunsOutOfMemory)
{
    // Measures one successful creation first. The difference between the two counts is the number
    // of allocations that the loop below makes fail one by one.
    const std::uint32_t before = m_host.core.allocator.Requests();
    Factory().Reset();
    const std::uint32_t requests = m_host.core.allocator.Requests() - before;
    // Makes sure there are several points of failure to try; with no requests the loop would not
    // run at all.
    ASSERT_GT(requests, 2U);

    // For the Utf8 class this is
    // "wz::http_transformer::Utf8TransformerFactory::Utf8TransformerFactory", the scope and name
    // of the constructor.
    const std::string constructor =
        std::string("wz::http_transformer::") + GetParam().className + "::" + GetParam().className;
    bool defaultsRefused = false;
    for (std::uint32_t failing = 1; failing <= requests; ++failing) {
        // The number counts from this call on: 1 refuses the next request, 2 the one after it, and
        // so on. The loop relies on a creation making the same number of requests each time.
        m_host.core.allocator.FailRequest(failing);
        oxa::objptr_t<oxa::IObject> factory;
        EXPECT_EQ(m_host.Create(GetParam().classId, factory), oxa::result::OutOfMemory) << failing;
        EXPECT_FALSE(factory);
        // Which of the requests belong to the default list is not fixed here, so the flag stays
        // set once the trace has been seen, and one such trace is enough.
        for (const auto& text : m_host.TextsAt(oxa::trace_level::Error)) {
            defaultsRefused = defaultsRefused || text == constructor + "Default initialization failed";
        }
    }
    EXPECT_TRUE(defaultsRefused) << "a default list that cannot be set fails the construction with its trace";
    // Zero switches the failure off again.
    m_host.core.allocator.FailRequest(0);
}

INSTANTIATE_TEST_SUITE_P(Classes, EveryFactory, ::testing::ValuesIn(FactoryClasses()),
                         [](const ::testing::TestParamInfo<FactoryClass>& test) { return test.param.name; });

TEST(TransformerClassTable, ServesTheThreeClassesAndNoOther)
{
    TransformerHost host;
    for (const oxa::clsid_t classId : {Utf8, PersonalInfo, UrlEncoding}) {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        // The entry returns an object factory for the class, not the transformer factory itself,
        // so nothing is constructed from it here.
        EXPECT_EQ(http_transformer::GetTransformerFactory(&host.core.locator, classId, factory.Receive()),
                  oxa::result::Ok);
        EXPECT_TRUE(factory) << std::hex << classId;
    }
    for (const oxa::clsid_t classId : {0U, 0xCBC3A783U, 0xE204A9D2U}) {
        // The pointer starts with a non-null value, so the test can see that an unknown class ID
        // sets it to null.
        oxa::IObjectFactory* factory = reinterpret_cast<oxa::IObjectFactory*>(&host); // NOLINT: a stale pointer
        EXPECT_EQ(http_transformer::GetTransformerFactory(&host.core.locator, classId, &factory),
                  oxa::result::NotImplemented);
        EXPECT_EQ(factory, nullptr);
    }
}

// Chooses between CreateForRequest and CreateForResponse when a row is run.
enum class Side : std::uint8_t
{
    Request,
    Response,
};

// What one factory answers for one message, and, when it makes a transformer, what that makes of
// a probe.
struct Decision
{
    const char* name;
    oxa::clsid_t classId;
    Side side;
    // No Content-Type field when absent.
    std::optional<std::string> contentType;
    // Ok also requires that a transformer is returned; with another code the pointer must be empty
    // and the probe is not used.
    oxa::result_t expected;
    // The input for the transformer and the bytes expected from it; both stay empty in rows that
    // make none.
    std::string probe;
    std::string probeOutput;
    // The factory's level-600 records, with "URL" standing for the message's URL.
    std::vector<std::string> traces;
};

void PrintTo(const Decision& decision, std::ostream* out)
{
    *out << decision.name;
}

// The same two letters in two encodings: CF becomes D0 9F and F0 becomes D1 80, so a conversion is
// visible in the bytes.
constexpr const char* Cyrillic1251 = "\xCF\xF0";
constexpr const char* CyrillicUtf8 = "\xD0\x9F\xD1\x80";
// Not valid UTF-8: CF must be followed by a continuation byte, which F0 is not, and FF never
// occurs. Getting these bytes back unchanged shows that the transformer neither converts nor
// repairs them.
constexpr const char* NotUtf8 = "\xCF\xF0\xFF";
// The factories use this wording on the response side too, as the row PersonalInfoResponseImage
// shows.
constexpr const char* UnsupportedTrace = "Return eUnsupportedContentType for request on url URL";
constexpr const char* UnnecessaryTrace = "Transformation is unnecessary for request on url URL";
constexpr const char* CreatedTrace = "Transformer is created for request on url URL";

// In the Utf8 rows, a listed type that is already UTF-8 or names no charset makes a request
// Unnecessary, while a response still gets a transformer that passes bytes through. "Text/HTML" is
// Unsupported although "text/html" is listed, so capitals do not match. Traces differ by class:
// Utf8 records just unsupported requests, UrlEncoding nothing, and PersonalInfo each outcome. The
// PersonalInfo response rows expect no output bytes for their probe.
std::vector<Decision> Decisions()
{
    using enum Side;
    const auto none = std::nullopt;
    return {
        {"Utf8RequestWithoutContentType", Utf8, Request, none, Unsupported, "", "", {UnsupportedTrace}},
        {"Utf8ResponseWithoutContentType", Utf8, Response, none, Unsupported, "", "", {}},
        {"Utf8RequestInUtf8", Utf8, Request, "text/html; charset=UTF-8", Unnecessary, "", "", {}},
        {"Utf8ResponseInUtf8", Utf8, Response, "text/html; charset=UTF-8", oxa::result::Ok, NotUtf8, NotUtf8, {}},
        {"Utf8RequestWithoutCharset", Utf8, Request, "text/html", Unnecessary, "", "", {}},
        {"Utf8ResponseWithoutCharset", Utf8, Response, "text/html", oxa::result::Ok, NotUtf8, NotUtf8, {}},
        {"Utf8RequestIn1251",
         Utf8,
         Request,
         "text/html; charset=windows-1251",
         oxa::result::Ok,
         Cyrillic1251,
         CyrillicUtf8,
         {}},
        {"Utf8ResponseIn1251",
         Utf8,
         Response,
         "text/html;charset=windows-1251",
         oxa::result::Ok,
         Cyrillic1251,
         CyrillicUtf8,
         {}},
        {"Utf8FormPostIn1251",
         Utf8,
         Request,
         "application/x-www-form-urlencoded; charset=windows-1251",
         oxa::result::Ok,
         Cyrillic1251,
         CyrillicUtf8,
         {}},
        {"Utf8TypeWithoutSubtype", Utf8, Request, "text; charset=koi8-r", Unsupported, "", "", {UnsupportedTrace}},
        {"Utf8SubtypeWithSlash", Utf8, Request, "text/html/x; charset=koi8-r", Unsupported, "", "", {UnsupportedTrace}},
        {"Utf8Xhtml", Utf8, Response, "application/xhtml+xml", Unsupported, "", "", {}},
        {"Utf8CapitalsLoseTheCharset",
         Utf8,
         Request,
         "Text/HTML; charset=windows-1251",
         Unsupported,
         "",
         "",
         {UnsupportedTrace}},
        {"Utf8MultipartIsNotListed",
         Utf8,
         Request,
         "multipart/form-data; charset=koi8-r",
         Unsupported,
         "",
         "",
         {UnsupportedTrace}},
        {"UrlEncodingWithoutContentType", UrlEncoding, Request, none, oxa::result::Ok, "a+b%3D", "a b=", {}},
        {"UrlEncodingFormPost",
         UrlEncoding,
         Request,
         "application/x-www-form-urlencoded",
         oxa::result::Ok,
         "%41",
         "A",
         {}},
        {"UrlEncodingPlainText", UrlEncoding, Request, "text/plain", Unnecessary, "", "", {}},
        {"UrlEncodingTypeWithoutSubtype", UrlEncoding, Request, "application", Unnecessary, "", "", {}},
        {"PersonalInfoRequestWithoutAnything", PersonalInfo, Request, none, Unnecessary, "", "", {UnnecessaryTrace}},
        {"PersonalInfoMultipartIn1251",
         PersonalInfo,
         Request,
         "multipart/form-data; charset=windows-1251",
         oxa::result::Ok,
         Cyrillic1251,
         CyrillicUtf8,
         {CreatedTrace}},
        {"PersonalInfoRequestInUtf8",
         PersonalInfo,
         Request,
         "text/plain; charset=utf8",
         Unnecessary,
         "",
         "",
         {UnnecessaryTrace}},
        {"PersonalInfoImage",
         PersonalInfo,
         Request,
         "image/png; charset=koi8-r",
         Unsupported,
         "",
         "",
         {UnsupportedTrace}},
        {"PersonalInfoResponseImage", PersonalInfo, Response, "image/png", Unsupported, "", "", {UnsupportedTrace}},
        {"PersonalInfoResponseWithoutContentType",
         PersonalInfo,
         Response,
         none,
         oxa::result::Ok,
         Cyrillic1251,
         "",
         {CreatedTrace}},
        {"PersonalInfoResponseIn1251",
         PersonalInfo,
         Response,
         "text/html; charset=windows-1251",
         oxa::result::Ok,
         Cyrillic1251,
         "",
         {"Add charset windows-1251 for url URL", CreatedTrace}},
    };
}

// Replaces the first "URL" and leaves a text without one unchanged. One replacement is enough, as
// the trace texts hold the word once.
std::string WithUrl(std::string text, const std::string& url)
{
    if (const auto at = text.find("URL"); at != std::string::npos) {
        text.replace(at, 3, url);
    }
    return text;
}

class FactoryDecision : public ::testing::TestWithParam<Decision>
{
protected:
    TransformerHost m_host;
};

TEST_P(FactoryDecision, AnswersAsTheTableSays)
{
    const Decision& decision = GetParam();
    // A URL of its own for each row. The trace "Add charset windows-1251 for url URL" shows that a
    // charset is recorded under the URL, so rows sharing an address could influence one another.
    const std::string url = std::string("http://decisions.example.com/") + decision.name;
    FakeHeader header;
    // Leaves the field out when the row has none, which is a different case from a field with an
    // empty value.
    if (decision.contentType) {
        header.SetField("Content-Type", decision.contentType->c_str());
    }
    const auto factory = m_host.Make(decision.classId);

    const Created created = decision.side == Side::Request ? CreateForRequest(*factory, url.c_str(), header)
                                                           : CreateForResponse(*factory, url.c_str(), header);
    EXPECT_EQ(created.result, decision.expected);
    // The pointer and the code must agree: a transformer on Ok, and none with Unnecessary or
    // Unsupported.
    EXPECT_EQ(static_cast<bool>(created.transformer), decision.expected == oxa::result::Ok);
    if (created.transformer) {
        const Transformed probed = Transform(*created.transformer, BytesOf(decision.probe));
        EXPECT_EQ(probed.result, oxa::result::Ok);
        EXPECT_EQ(probed.output, BytesOf(decision.probeOutput));
    }
    std::vector<std::string> expectedTraces;
    expectedTraces.reserve(decision.traces.size());
    for (const auto& trace : decision.traces) {
        expectedTraces.push_back(WithUrl(trace, url));
    }
    // Compares the whole list, so an extra trace, a missing one or a different order fails the
    // row.
    EXPECT_EQ(m_host.TextsAt(oxa::trace_level::Detail), expectedTraces);
    // Unnecessary and Unsupported are normal answers and must not leave error records.
    EXPECT_THAT(m_host.RecordsAt(oxa::trace_level::Error), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, FactoryDecision, ::testing::ValuesIn(Decisions()),
                         [](const ::testing::TestParamInfo<Decision>& test) { return test.param.name; });

TEST(TransformerFactory, TheSubtypeIsAllThatFollowsTheFirstSlash)
{
    TransformerHost host;
    const auto factory = host.Make(Utf8);
    // The second entry is a decoy: it would match "text/html/y" if the value were split at its
    // last slash.
    const auto types = FromTable({{"text", {"html/x"}}, {"text/html", {"y"}}});
    ASSERT_EQ(oxa::query_interface_cast<http_transformer::IUtf8TransformerSettings>(factory.Get())->SetSettings(&types),
              oxa::result::Ok);
    FakeHeader listed{{"Content-Type", "text/html/x; charset=koi8-r"}};
    FakeHeader splitAtTheLast{{"Content-Type", "text/html/y; charset=koi8-r"}};
    // Split at the first slash, this is type "text" with subtype "html/x", which is listed. The
    // next value becomes "text" with "html/y", which is not.
    EXPECT_EQ(CreateForRequest(*factory, "http://example.com/", listed).result, oxa::result::Ok);
    EXPECT_EQ(CreateForRequest(*factory, "http://example.com/", splitAtTheLast).result, Unsupported);
}

// One faulty call of CreateTransformer.
struct FaultyCall
{
    const char* name;
    bool nullUrl;
    // Concerns the response side alone, since the request side's CreateTransformer takes no
    // message.
    bool nullMessage;
    bool nullHeader;
    bool nullOut;
    // The out pointer already holds a value on entry. This counts as a violation as well, because
    // overwriting it would lose the transformer it refers to.
    bool heldOut;
};

void PrintTo(const FaultyCall& call, std::ostream* out)
{
    *out << call.name;
}

class FaultyCreateCall : public ::testing::TestWithParam<FaultyCall>
{
protected:
    TransformerHost m_host;
};

TEST_P(FaultyCreateCall, FailsAsAViolatedContractAndLeavesOutAlone)
{
    const FaultyCall& call = GetParam();
    FakeHeader header{{"Content-Type", "text/html; charset=koi8-r"}};
    FakeMessage message;
    // An address to compare with and nothing more: the call must fail before using it and leave it
    // in place.
    pipeline::ITransformer* const held = reinterpret_cast<pipeline::ITransformer*>(&header); // NOLINT: never used
    const char* url = call.nullUrl ? nullptr : "http://example.com/";
    IMessageHeader* headerArgument = call.nullHeader ? nullptr : &header;

    for (const oxa::clsid_t classId : {Utf8, PersonalInfo, UrlEncoding}) {
        const auto factory = m_host.Make(classId);
        pipeline::ITransformer* out = call.heldOut ? held : nullptr;
        pipeline::ITransformer** outArgument = call.nullOut ? nullptr : &out;
        // With a null message the request side would get a call without a fault, so it is left out
        // of that case.
        if (!call.nullMessage) {
            EXPECT_EQ(oxa::query_interface_cast<pipeline::IRequestTransformerFactory>(factory.Get())
                          ->CreateTransformer(url, headerArgument, outArgument),
                      ContractViolation)
                << std::hex << classId;
            // With a null out argument, `out` was never passed and simply keeps its starting
            // value, so one check fits the cases.
            EXPECT_EQ(out, call.heldOut ? held : nullptr);
        }
        // The URL decoder has no response interface to query, so its part ends here.
        if (classId == UrlEncoding) {
            continue;
        }
        EXPECT_EQ(oxa::query_interface_cast<pipeline::IResponseTransformerFactory>(factory.Get())
                      ->CreateTransformer(url, call.nullMessage ? nullptr : &message, headerArgument, outArgument),
                  ContractViolation)
            << std::hex << classId;
        EXPECT_EQ(out, call.heldOut ? held : nullptr);
    }
    for (const auto& text : m_host.TextsAt(oxa::trace_level::Error)) {
        EXPECT_THAT(text, HasSubstr("CheckFailedException"));
    }
    // The loop above passes when there are no records at all, so this makes sure that the
    // violations were traced.
    EXPECT_FALSE(m_host.RecordsAt(oxa::trace_level::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, FaultyCreateCall,
                         ::testing::Values(FaultyCall{"NullUrl", true, false, false, false, false},
                                           FaultyCall{"NullMessage", false, true, false, false, false},
                                           FaultyCall{"NullHeader", false, false, true, false, false},
                                           FaultyCall{"NullOut", false, false, false, true, false},
                                           FaultyCall{"OutHoldsATransformer", false, false, false, false, true}),
                         [](const ::testing::TestParamInfo<FaultyCall>& test) { return test.param.name; });

TEST(TransformerFactory, AHeaderThatFailsFailsTheCall)
{
    TransformerHost host;
    // A type that is on all three default lists, with a charset that needs conversion. Without the
    // fault each factory would make a transformer, so the failure can only come from the header.
    FakeHeader header{{"Content-Type", "application/x-www-form-urlencoded; charset=koi8-r"}};
    header.fieldFailure = oxa::result::AccessDenied;
    for (const oxa::clsid_t classId : {Utf8, PersonalInfo, UrlEncoding}) {
        const auto factory = host.Make(classId);
        const Created created = CreateForRequest(*factory, "http://example.com/", header);
        // The header's AccessDenied is not passed on: the factory answers the general code
        // instead. A failed creation, tested next, does keep its own code.
        EXPECT_EQ(created.result, ContractViolation) << std::hex << classId;
        EXPECT_FALSE(created.transformer);
    }
}

TEST(TransformerFactory, ATransformerThatCannotBeMadeFailsTheCallWithItsCode)
{
    TransformerHost host;
    FakeHeader header{{"Content-Type", "application/x-www-form-urlencoded; charset=koi8-r"}};
    for (const oxa::clsid_t classId : {Utf8, PersonalInfo, UrlEncoding}) {
        const auto factory = host.Make(classId);
        // Armed after the factory exists, so the first request made inside CreateTransformer is
        // the one refused.
        host.core.allocator.FailRequest(1);
        const Created created = CreateForRequest(*factory, "http://example.com/", header);
        EXPECT_EQ(created.result, oxa::result::OutOfMemory) << std::hex << classId;
        EXPECT_FALSE(created.transformer);
        // Switched off before the next pass, whose factory has to be created normally.
        host.core.allocator.FailRequest(0);
    }
    const auto errors = host.TextsAt(oxa::trace_level::Error);
    // Counts the error records that hold both texts and expects three, one for each factory class
    // in the loop.
    EXPECT_EQ(std::ranges::count_if(errors,
                                    [](const std::string& text) {
                                        return text.find("CreateInstanceException") != std::string::npos &&
                                               text.find("iid = 0x01c4212e") != std::string::npos;
                                    }),
              3);
}

TEST(TransformerFactory, TheUtf8FactoriesNeedIcuAndTheUrlDecoderDoesNot)
{
    TransformerHost host(TransformerHost::Icu::Missing);
    for (const oxa::clsid_t classId : {Utf8, PersonalInfo}) {
        oxa::objptr_t<oxa::IObject> factory;
        // A missing ICU is reported as NotFound when the factory is created, not later when a
        // message arrives.
        EXPECT_EQ(host.Create(classId, factory), oxa::result::NotFound) << std::hex << classId;
        EXPECT_FALSE(factory);
    }
    const auto errors = host.TextsAt(oxa::trace_level::Error);
    // One error for each factory that failed. It is an ASSERT because the lines below index into
    // the list.
    ASSERT_EQ(errors.size(), 2U);
    EXPECT_THAT(errors[0], HasSubstr("Exception during object construction: "));
    EXPECT_THAT(errors[0], HasSubstr("iid = 0xc74d82f3"));

    // Uses the same host, so creating the decoder cannot depend on ICU being there.
    oxa::objptr_t<oxa::IObject> decoder;
    EXPECT_EQ(host.Create(UrlEncoding, decoder), oxa::result::Ok);
}

TEST(TransformerFactory, AnIcuThatFailsToStartFailsTheUtf8Factories)
{
    // Swaps the ICU calls for the whole process and keeps the previous ones. The first replacement
    // reports U_FILE_ACCESS_ERROR, an ICU failure status, and the second reports success.
    const wz::icu::IcuCalls real = wz::icu::ReplaceIcuCallsForTesting(
        {[]() noexcept -> std::int32_t { return U_FILE_ACCESS_ERROR; }, []() noexcept -> std::int32_t { return 0; }});
    {
        // The host lives in an inner scope, so it and what it made are gone before the real calls
        // are put back.
        TransformerHost host;
        for (const oxa::clsid_t classId : {Utf8, PersonalInfo}) {
            oxa::objptr_t<oxa::IObject> factory;
            // ICU is present here but does not start, which gives UnspecifiedError instead of the
            // NotFound of a missing ICU.
            EXPECT_EQ(host.Create(classId, factory), oxa::result::UnspecifiedError) << std::hex << classId;
            EXPECT_FALSE(factory);
        }
        oxa::objptr_t<oxa::IObject> decoder;
        EXPECT_EQ(host.Create(UrlEncoding, decoder), oxa::result::Ok);
    }
    // Without this, later tests in the process would still get the failing calls. The checks above
    // are EXPECTs, which do not return early, so a failed one still reaches this line.
    wz::icu::ReplaceIcuCallsForTesting(real);
}

} // namespace
