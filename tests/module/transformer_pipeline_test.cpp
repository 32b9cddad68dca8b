// The module's body transformers at work in the stand-in pipeline, as a host runs them: the module
// loaded from its file, ICU made through the module's class and published, the transformer
// factories made through the module's class table when a filter that names them registers, and
// filters that note what they read. At the end the host lets everything go and unloads the module.
#include "host/core_services.h"
#include "host/http_common.h"
#include "host/http_exchange.h"
#include "host/http_pipeline.h"
#include "host/module.h"
#include "host/tracer.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/http_transformer/transformer_factories.h"
#include "wz/icu/icu_initializer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Le;
using ::testing::Not;
using wz::host::MakeHostObject;
using wz::host::TraceRecord;
namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;

constexpr oxa::clsid_t Utf8 = wz::http_transformer::Utf8TransformerFactoryClassId;
constexpr oxa::clsid_t PersonalInfo = wz::http_transformer::Utf8PersonalInfoTransformerFactoryClassId;
constexpr std::uint32_t FilterId = 7;
// The same two letters, U+041F and U+0440, take one byte each in windows-1251 and two each in
// UTF-8. The two texts thus differ in length as well as content, so a comparison tells at once
// whether a filter read the converted body or the bytes as sent.
constexpr const char* Cyrillic1251 = "\xCF\xF0";
constexpr const char* CyrillicUtf8 = "\xD0\x9F\xD1\x80";

// Appends every chunk it reads to a text of the test.
class NotingFilter : public pipeline::IFilter, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IFilter>;

    // Keeps a reference, not a copy: the text has to outlive the filter. The fixture's texts do,
    // since TearDown drops the pipeline, and the filters with it, while the fixture still stands.
    explicit NotingFilter(std::string& read) : m_read(read)
    {}

    oxa::result_t OnData(const http::ByteRange* chunk) noexcept override
    {
        // append can throw and the method is noexcept, so an exception that escaped here would end
        // the process; the append therefore runs inside the boundary call, whose result is the
        // answer. Chunks are joined with nothing between them, so the tests don't depend on how a
        // body is cut.
        return oxa::AtBoundarySilently([&] { m_read.append(chunk->begin, chunk->end); });
    }
    oxa::result_t OnEndOfData() noexcept override
    {
        return oxa::result::Ok;
    }

private:
    std::string& m_read;
};

// Makes a NotingFilter for every message of its side.
template <class FactoryInterface, class Session>
class NotingFactory : public FactoryInterface, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<FactoryInterface>;

    explicit NotingFactory(std::string& read) : m_read(read)
    {}

    oxa::result_t CreateFilter(Session* /*session*/, pipeline::IFilter** filter) noexcept override
    {
        // Detach hands the new object's reference over to the caller through `filter`. Each
        // message gets a filter of its own, but the filters of one factory append to the same
        // text, so a test with two exchanges on one side would read both bodies joined.
        return oxa::AtBoundarySilently([&] { *filter = MakeHostObject<NotingFilter>(m_read).Detach(); });
    }

private:
    std::string& m_read;
};

using NotingRequestFactory = NotingFactory<pipeline::IRequestFilterFactory, pipeline::IRequestFilterSession>;
using NotingResponseFactory = NotingFactory<pipeline::IResponseFilterFactory, pipeline::IResponseFilterSession>;

class TransformerPipeline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
        m_core = std::make_unique<wz::host::CoreServices>();
        PublishIcu();
        // Taken once ICU is published, because the locator keeps the initializer until m_core
        // goes. TearDown expects exactly this number after the pipeline, so blocks beyond it
        // belong to transformers or factories that stayed behind.
        m_blocksWithIcu = m_core->allocator.LiveBlocks();
        // The pipeline calls back here with a transformer's class ID and gets the module's factory
        // for it. The lambda uses m_module and m_core through `this`, so both have to stand as
        // long as the pipeline does.
        m_pipeline = std::make_unique<wz::host::HttpPipeline>(&m_core->locator, [this](oxa::clsid_t classId) {
            oxa::objptr_t<oxa::IObjectFactory> factory;
            m_module.GetObjectFactory(&m_core->locator, classId, factory.Receive());
            return factory;
        });
    }

    void TearDown() override
    {
        // gtest runs TearDown even after a fatal failure in SetUp. When the module did not load,
        // m_core is still null and there is nothing to count or unload.
        if (!m_core) {
            return;
        }
        // The order matters: the allocator can be asked only while m_core lives, so the pipeline
        // goes first and the block count follows. ICU goes with m_core, and only after that can
        // the module be free of objects and unload.
        m_pipeline.reset();
        EXPECT_EQ(m_core->allocator.LiveBlocks(), m_blocksWithIcu) << "the transformers and their factories are gone";
        m_core.reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_hostObjectsBefore) << "the filters and the pipeline are gone";
        EXPECT_TRUE(m_module.CanUnload()) << "no object of the module is left";
        EXPECT_TRUE(m_module.Unload());
    }

    // Both sides of one filter, whose descriptors name `transformer`; what they read goes to
    // m_requestRead and m_responseRead.
    void Register(oxa::clsid_t transformer)
    {
        oxa::objptr_t<pipeline::IHttpFilterRegistrar> registrar;
        ASSERT_EQ(m_pipeline->Service()->GetRegistrar(registrar.Receive()), oxa::result::Ok);
        pipeline::FilterDescriptor descriptor;
        descriptor.filterId = FilterId;
        descriptor.transformerClassIds.push_back(transformer);
        const auto requestFactory = MakeHostObject<NotingRequestFactory>(m_requestRead);
        const auto responseFactory = MakeHostObject<NotingResponseFactory>(m_responseRead);
        const pipeline::SslFilterBinding noTls;
        // The cookie is not kept: the tests never unregister, so the filters stay until TearDown
        // drops the pipeline.
        pipeline::RegistrationCookie cookie;
        ASSERT_EQ(registrar->RegisterFilters(&descriptor, requestFactory.Get(), &descriptor, responseFactory.Get(),
                                             &noTls, &cookie),
                  oxa::result::Ok);
    }

    // The page at `url` in `contentType`, its body `body`.
    wz::host::ExchangeReport ServePage(const std::string& url, const std::string& contentType, const std::string& body)
    {
        wz::host::ClientRequest request;
        request.url = url;
        wz::host::ServerResponse response;
        response.fields = {{"Content-Type", contentType}};
        return m_pipeline->Run(request, {}, response, {body});
    }

    std::vector<TraceRecord> Traces() const
    {
        return m_core->tracer.Records();
    }

    // Made through the module's class, as a host makes it; the locator holds it until it goes.
    void PublishIcu()
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        ASSERT_EQ(m_module.GetObjectFactory(&m_core->locator, wz::icu::IcuInitializerClassId, factory.Receive()),
                  oxa::result::Ok);
        oxa::objptr_t<wz::icu::IIcuInitializer> initializer;
        ASSERT_EQ(factory->CreateInstance(&m_core->locator, wz::icu::IIcuInitializer::Iid, initializer.ReceiveObject()),
                  oxa::result::Ok);
        m_core->locator.Publish<wz::icu::IIcuInitializer>(initializer.Get());
    }

    const std::int32_t m_hostObjectsBefore = oxa::detail::ModuleObjectCount();
    // Loaded first and unloaded last; the filters write to the texts until the pipeline goes.
    wz::host::Module m_module;
    std::string m_requestRead;
    std::string m_responseRead;
    std::unique_ptr<wz::host::CoreServices> m_core;
    std::size_t m_blocksWithIcu = 0;
    std::unique_ptr<wz::host::HttpPipeline> m_pipeline;
};

auto NoErrorOrWarning()
{
    // Passes when no record has a level at or below Warning. Lower numbers are the graver ones:
    // the Detail record that the POST test expects lies above Warning and doesn't count. An empty
    // list passes too.
    return Not(Contains(Field(&TraceRecord::level, Le(oxa::trace_level::Warning))));
}

TEST_F(TransformerPipeline, AResponseFilterReadsAWindows1251PageInUtf8AndTheClientGetsItAsSent)
{
    Register(Utf8);

    const auto report = ServePage("http://example.com/page", "text/html; charset=windows-1251", Cyrillic1251);

    EXPECT_EQ(m_responseRead, CyrillicUtf8);
    EXPECT_EQ(report.client.message.body, Cyrillic1251);
    EXPECT_TRUE(report.client.complete);
    EXPECT_THAT(Traces(), NoErrorOrWarning());
}

TEST_F(TransformerPipeline, APostWithoutACharsetIsReadInTheCharsetOfThePageItCameFrom)
{
    // The URL does two jobs: the first exchange ties the page's charset to it, and the POST names
    // it as Referer. The two have to agree, or the POST's transformer has no charset to find.
    const std::string page = "http://example.com/form.html";
    Register(PersonalInfo);
    const auto served = ServePage(page, "text/html; charset=windows-1251", Cyrillic1251);
    EXPECT_EQ(served.client.message.body, Cyrillic1251);
    EXPECT_THAT(m_responseRead, IsEmpty()) << "the page's transformer passes nothing on";

    wz::host::ClientRequest post;
    post.url = "http://example.com/post";
    post.method = "POST";
    // The Content-Type names no charset, so the two body bytes can be read as letters only through
    // the page in Referer. The trace checked below shows that lookup.
    post.fields = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Referer", page}};
    const auto posted = m_pipeline->Run(post, {Cyrillic1251}, {}, {});

    EXPECT_EQ(m_requestRead, CyrillicUtf8);
    EXPECT_EQ(posted.server.message.body, Cyrillic1251);
    EXPECT_TRUE(posted.server.complete);
    EXPECT_THAT(Traces(), Contains(TraceRecord{oxa::trace_level::Detail, "Get charset windows-1251 for url " + page}));
    EXPECT_THAT(Traces(), NoErrorOrWarning());
}

TEST_F(TransformerPipeline, AFilterReadsThePageAsSentWhenItsCharsetIsUnknown)
{
    Register(Utf8);

    const auto report = ServePage("http://example.com/page", "text/html; charset=x-no-such-charset", Cyrillic1251);

    EXPECT_EQ(m_responseRead, Cyrillic1251);
    EXPECT_EQ(report.client.message.body, Cyrillic1251);
    EXPECT_THAT(Traces(), Contains(AllOf(Field(&TraceRecord::level, oxa::trace_level::Error),
                                         Field(&TraceRecord::text, HasSubstr("input charset: x-no-such-charset")))));
    // The text carries FilterId in hex, so a change of that constant has to reach this string as
    // well.
    EXPECT_THAT(Traces(),
                Contains(Field(&TraceRecord::text,
                               HasSubstr("response filter 0x7: Transform answered 0x80000072; it gets the body "
                                         "untransformed"))));
}

} // namespace
