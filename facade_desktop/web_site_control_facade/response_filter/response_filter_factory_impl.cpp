#include "facade_desktop/web_site_control_facade/response_filter/response_filter_factory_impl.h"

#include "facade_desktop/common/http/content_type_cracker.h"
#include "facade_desktop/common/http/extract_connection_info.h"
#include "facade_desktop/common/http/extract_header_field.h"
#include "facade_desktop/common/http/filter_session_wrapper.h"
#include "facade_desktop/web_site_control_facade/links/block_page_links.h"
#include "facade_desktop/web_site_control_facade/response_filter/image_mime_types.h"
#include "facade_desktop/web_site_control_facade/response_filter/response_filter_impl.h"
#include "facade_desktop/web_site_control_facade/tools/filter_admission.h"
#include "facade_desktop/web_site_control_facade/tools/filter_context.h"
#include "internal/helpers/pipeline/session_information.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

namespace wz::web_site_control {
namespace {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;
namespace content_blocker = browser_integration::content_blocker;

constexpr const char* ContentLengthField = "Content-Length";
constexpr std::string_view Utf8Charset = "; charset=utf-8";

// A value that is not a decimal number as a whole, or that does not fit, counts as none.
std::uint32_t ParseContentLength(std::string_view value) noexcept
{
    std::uint32_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error != std::errc{} || end != value.data() + value.size()) {
        return 0;
    }
    return length;
}

oxa::objptr_t<http::IResponseMessageHeader> ResponseHeaderOf(pipeline::IResponseFilterSession* session)
{
    return oxa::RequireObject<http::IResponseMessageHeader>(
        [session](http::IResponseMessageHeader** header) { return session->GetResponseHeader(header); });
}

class ResponseFilterFactoryImpl : public pipeline::IResponseFilterFactory,
                                  public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IResponseFilterFactory>;

    explicit ResponseFilterFactoryImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(const FilterOptions& options, const FilterServices& services,
                    oxa::objptr_t<IWebSiteControlFacadeSessionFactory> sessions,
                    oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor,
                    std::shared_ptr<const EncryptionService> encryption)
    {
        oxa::Check(static_cast<bool>(sessions));
        m_options = options;
        m_sessions = std::move(sessions);
        if (m_options.useContentBlocker != 0) {
            m_contentBlockers = services.contentBlockerFactory;
        }
        m_context = MakeFilterContext(Locator(), services, std::move(processMonitor), std::move(encryption));
    }

    oxa::result_t CreateFilter(pipeline::IResponseFilterSession* session, pipeline::IFilter** filter) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(session != nullptr);
            oxa::Check(filter != nullptr);
            if (!IsAdmitted(session, m_options.skipTrustedUrl, Tracer(),
                            "wz::web_site_control::ResponseFilterFactoryImpl::Create")) {
                return pipeline::SessionIgnored;
            }
            const ResponseInfo response = BuildResponseInfo(session);
            const oxa::string16_t userId = UserIdFromProcessId(response.processId, m_context->processMonitor.Get());
            oxa::objptr_t<IWebSiteControlFacadeSession> facadeSession;
            oxa::CheckResult(m_sessions->CreateSession(userId, response, facadeSession.Receive()));
            *filter =
                CreateResponseFilter(Locator(), session, std::move(facadeSession), response.contentBlocker, m_context)
                    .Detach();
            return pipeline::FilterCreated;
        });
    }

private:
    ResponseInfo BuildResponseInfo(pipeline::IResponseFilterSession* session) const
    {
        const wz::http::pipeline::ResponseSessionWrapper wrapper(session);
        const auto responseHeader = ResponseHeaderOf(session);
        const wz::http::ContentTypeFields contentType =
            wz::http::ContentTypeCracker().Crack(wz::helpers::GetContentType(responseHeader.Get()).view());

        ResponseInfo response;
        response.url = wrapper.GetRequestUrl();
        response.referer = wz::helpers::GetReferer(wrapper.GetRequestHeader().Get());
        response.contentType = contentType.mediaType;
        response.contentType.append(Utf8Charset);
        const auto connection = wrapper.GetConnection();
        wz::http::AddressToString(wz::http::ExtractHostAddress(connection.Get()), response.hostAddress);
        response.contentLength = ParseContentLength(
            wz::helpers::ExtractHeaderField(oxa::string8_t(ContentLengthField),
                                            oxa::objptr_t<http::IMessageHeader>(responseHeader.Get()))
                .view());
        const std::uint32_t processId = wz::http::ExtractProcessInfo(connection.Get()).processId;
        response.processId = static_cast<std::int32_t>(processId);
        if (m_contentBlockers) {
            response.contentBlocker = CreateContentBlocker(response.url, processId, contentType.mediaType);
        }
        return response;
    }

    oxa::objptr_t<content_blocker::IContentBlocker>
    CreateContentBlocker(const oxa::string8_t& url, std::uint32_t processId, const oxa::string8_t& mediaType) const
    {
        oxa::objptr_t<content_blocker::IContentBlocker> blocker;
        if (IsImageMimeType(mediaType)) {
            oxa::CheckResult(m_contentBlockers->CreateImageContentBlocker(url, processId, blocker.Receive()));
        } else {
            oxa::CheckResult(m_contentBlockers->CreateContentBlocker(url, processId, blocker.Receive()));
        }
        return blocker;
    }

    FilterOptions m_options;
    oxa::objptr_t<IWebSiteControlFacadeSessionFactory> m_sessions;
    // Null unless the options ask for the browser's blocker.
    oxa::objptr_t<IContentBlockerFactory> m_contentBlockers;
    std::shared_ptr<const FilterContext> m_context;
};

} // namespace

oxa::objptr_t<pipeline::IResponseFilterFactory>
MakeResponseFilterFactory(oxa::IServiceLocator* locator, const FilterOptions& options, const FilterServices& services,
                          oxa::objptr_t<IWebSiteControlFacadeSessionFactory> sessions,
                          oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor,
                          std::shared_ptr<const EncryptionService> encryption)
{
    oxa::Check(locator != nullptr);
    return oxa::MakeLocatorObject<pipeline::IResponseFilterFactory, ResponseFilterFactoryImpl>(
        locator, options, services, std::move(sessions), std::move(processMonitor), std::move(encryption));
}

} // namespace wz::web_site_control
