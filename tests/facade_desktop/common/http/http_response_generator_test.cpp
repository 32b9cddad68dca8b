/*
 * Checks what a response generator asks of its message factory, and the marker comment that names
 * a blocked page's feature and source. A fake factory records the arguments of the latest call and
 * answers with a preset code, so the tests first call the generator and then compare the recorded
 * fields. A factory failure must reach the caller as an exception with the same code. The marker
 * tests are a table of numeric inputs and their full expected text.
 */
#include "facade_desktop/common/http/http_response_generator.h"
#include "internal/oxa/exception.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/fake_object.h"
#include "tests/support/fake_request_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

namespace http = traffic_processing::protocollers::http;
using wz::http::HttpResponseGenerator;
using wz::http::ResponseTemplateFeature;
using wz::http::ResponseTemplateMarker;
using wz::http::ResponseTemplateSource;

// Adds nothing to the base fake: the tests compare its address to see that the factory's own
// object reaches the caller.
class FakeMessage : public wz::test::FakeObject<http::IHttpMessage>
{};

// Keeps what the last call was given and answers `result`, with `message` on success.
class FakeMessageFactory : public wz::test::FakeObject<http::IHttpMessageFactory>
{
public:
    oxa::result_t result = oxa::result::Ok;
    FakeMessage message;
    // Tells which method was called last: 3 after CreateResponse, 5 after CreateResponseEx, 0
    // before either.
    int slot = 0;
    http::IRequestMessageHeader* request = nullptr;
    // Type and body are copied during the call, so they can be compared after the generator has
    // returned and its buffers are gone.
    std::string contentType;
    std::string body;
    // Stays empty until CreateResponseEx is called; CreateResponse does not clear it.
    std::optional<std::uint32_t> maxAge;

    oxa::result_t CreateResponse(http::IRequestMessageHeader* header, const char* type, const http::ByteRange* range,
                                 http::IHttpMessage** response) noexcept override
    {
        return Record(3, header, type, range, response);
    }
    oxa::result_t CreateMessageForUrl(http::IRequestMessageHeader* /*header*/, const oxa::string8_t& /*url*/,
                                      http::IHttpMessage** /*response*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t CreateResponseEx(http::IRequestMessageHeader* header, const char* type, std::uint32_t age,
                                   const http::ByteRange* range, http::IHttpMessage** response) noexcept override
    {
        maxAge = age;
        return Record(5, header, type, range, response);
    }

private:
    // Stores the arguments before looking at `result`, so a refused call is recorded as well.
    // `type` and `range` are dereferenced and must not be null.
    oxa::result_t Record(int called, http::IRequestMessageHeader* header, const char* type,
                         const http::ByteRange* range, http::IHttpMessage** response)
    {
        slot = called;
        request = header;
        contentType = type;
        body.assign(range->begin, range->end);
        if (oxa::Failed(result)) {
            return result;
        }
        // The caller takes over a counted reference, which its smart pointer later releases;
        // without the AddRef that release would have no matching count.
        message.AddRef();
        *response = &message;
        return oxa::result::Ok;
    }
};

class ResponseGenerator : public ::testing::Test
{
protected:
    FakeMessageFactory m_factory;
    wz::test::FakeRequestHeader m_request;
    // Declared last, so the generator is built after the factory it points to and destroyed before
    // it.
    HttpResponseGenerator m_generator{oxa::objptr_t<http::IHttpMessageFactory>(&m_factory)};
};

TEST_F(ResponseGenerator, MakesAPageResponse)
{
    oxa::objptr_t<http::IHttpMessage> response;
    // The bytes D0 9F form one UTF-8 character. They must arrive unchanged, in keeping with the
    // charset named in the content type.
    m_generator.Generate(&m_request, oxa::string8_t("<html>\xD0\x9F</html>"), response.Receive());
    EXPECT_EQ(response.Get(), &m_factory.message);
    EXPECT_EQ(m_factory.slot, 3);
    EXPECT_EQ(m_factory.request, &m_request);
    EXPECT_EQ(m_factory.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(m_factory.body, "<html>\xD0\x9F</html>");

    // An empty page still goes to the factory: the recorded body changes from the earlier page to
    // "", and the content type stays the same.
    m_generator.Generate(&m_request, oxa::string8_t(), response.Receive());
    EXPECT_EQ(m_factory.body, "");
    EXPECT_EQ(m_factory.contentType, "text/html; charset=utf-8");
}

TEST_F(ResponseGenerator, MakesAStubResponseThatMayBeKept)
{
    const std::string_view stub = "GIF89a";
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the body is bytes.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stub.data());
    oxa::objptr_t<http::IHttpMessage> response;
    // The range is half-open: `bytes` to `bytes + 6` covers the six characters of the stub.
    m_generator.GenerateHttpResponse(&m_request, {bytes, bytes + stub.size()}, "image/gif", response.Receive());
    EXPECT_EQ(response.Get(), &m_factory.message);
    EXPECT_EQ(m_factory.slot, 5);
    EXPECT_EQ(m_factory.contentType, "image/gif");
    EXPECT_EQ(m_factory.body, stub);
    // Only CreateResponseEx fills `maxAge`, so the value also confirms which method was used.
    EXPECT_EQ(m_factory.maxAge, 300U);
}

TEST_F(ResponseGenerator, RaisesTheFactorysCode)
{
    m_factory.result = oxa::result::OutOfMemory;
    oxa::objptr_t<http::IHttpMessage> response;
    // Covers both entry points in one test; the second pass uses an empty body, which must not
    // keep the factory from being called.
    for (const bool page : {true, false}) {
        try {
            if (page) {
                m_generator.Generate(&m_request, oxa::string8_t("x"), response.Receive());
            } else {
                m_generator.GenerateHttpResponse(&m_request, {}, "text/plain", response.Receive());
            }
            // FAIL returns from the test at once, so the second entry point is not tried if the
            // first does not throw.
            FAIL() << "no exception";
        } catch (const oxa::CheckResultFailedException& error) {
            EXPECT_EQ(error.Code(), oxa::result::OutOfMemory);
        }
    }
}

// Feature and source are plain integers, so a row can also hold numbers that have no name in the
// marker.
struct MarkerCase
{
    std::uint32_t feature;
    std::uint32_t source;
    bool silentVerdict;
    std::string_view text;
};

void PrintTo(const MarkerCase& value, std::ostream* out)
{
    *out << value.text;
}

// The text joins the feature name, the source name and, for a silent verdict, "SilentVerdict". Row
// {0, 2, true} gives AntiPhishing + Heuristic + SilentVerdict. A number without a name adds
// nothing: {3, 1} leaves just "Cloud", and {9, 9} leaves two adjacent spaces.
const MarkerCase MarkerCases[] = {
    {1, 1, false, "<!-- ZT-WZ-ResponseTemplate AntiMalwareCloud -->"},
    {0, 2, true, "<!-- ZT-WZ-ResponseTemplate AntiPhishingHeuristicSilentVerdict -->"},
    {2, 3, false, "<!-- ZT-WZ-ResponseTemplate ParentalControlUserList -->"},
    {0, 0, false, "<!-- ZT-WZ-ResponseTemplate AntiPhishingDatabase -->"},
    {3, 1, false, "<!-- ZT-WZ-ResponseTemplate Cloud -->"},
    {0, 7, true, "<!-- ZT-WZ-ResponseTemplate AntiPhishingSilentVerdict -->"},
    {9, 9, false, "<!-- ZT-WZ-ResponseTemplate  -->"},
};

class Marker : public ::testing::TestWithParam<MarkerCase>
{};

TEST_P(Marker, NamesFeatureSourceAndSilence)
{
    const auto& [feature, source, silentVerdict, text] = GetParam();
    ResponseTemplateMarker marker;
    marker.valid = true;
    marker.silentVerdict = silentVerdict;
    marker.feature = static_cast<ResponseTemplateFeature>(feature);
    marker.source = static_cast<ResponseTemplateSource>(source);
    EXPECT_EQ(wz::http::MakeResponseTemplateMarker(marker).view(), text);
}

INSTANTIATE_TEST_SUITE_P(Markers, Marker, ::testing::ValuesIn(MarkerCases));

} // namespace
