/*
 * Makes the two kinds of block-page link and holds the filters that answer them, each ending in a
 * call of OnFalsePositive. CustomUrlFilter keeps its user, URL and flag from the time
 * BuildBlockPageLink makes it, so nothing has to be decoded. SessionFilter keeps no URL:
 * BuildTokenLink packs the URL and flag into a token, and OnLinkRequested decodes it, finds the
 * user, reports and asks the message factory for the response. RegisterSessionFilter and
 * BuildTokenLink must therefore be given the same EncryptionService.
 */
#include "facade_desktop/web_site_control_facade/links/block_page_links.h"

#include "internal/helpers/block_page_link/block_page_link_filter.h"
#include "internal/helpers/principal_id/principal_id_converters.h"
#include "internal/helpers/user_info/extract_user_id.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "traffic_processing/http_message_factory.h"

#include <ios>
#include <utility>

namespace wz::web_site_control {

namespace url_processor = traffic_processing::protocollers::http::custom_url_processor;
using traffic_processing::protocollers::http::IHttpMessage;
using traffic_processing::protocollers::http::IHttpMessageFactory;
using traffic_processing::protocollers::http::IRequestMessageHeader;

namespace {

// The link of one block page: reports the same user, URL and flag each time it is followed. A
// report that fails fails the link, so the user sees that it was not taken.
class CustomUrlFilter : public helpers::BlockPageLinkFilter
{
public:
    using BlockPageLinkFilter::BlockPageLinkFilter;

    // Has to run before the filter is registered, because KeepUsersChoice reads these members and
    // calls through the feedback pointer without testing it. BuildBlockPageLink refuses a null
    // feedback beforehand.
    void Initialize(const oxa::string8_t& url, const oxa::string16_t& userId, oxa::objptr_t<IVerdictFeedback> feedback,
                    std::uint8_t isStrictProhibitedResource)
    {
        SetPageUrl(url);
        m_userId = userId;
        m_feedback = std::move(feedback);
        m_isStrictProhibitedResource = isStrictProhibitedResource;
    }

private:
    void KeepUsersChoice() override
    {
        // A non-zero flag counts as strict, so 1 and 2 are both reported as true. CheckResult
        // throws on a failing code, which is how a failed report leaves this override.
        oxa::CheckResult(m_feedback->OnFalsePositive(m_userId, PageUrl(), m_isStrictProhibitedResource != 0));
    }

    oxa::string16_t m_userId;
    oxa::objptr_t<IVerdictFeedback> m_feedback;
    std::uint8_t m_isStrictProhibitedResource = 0;
};

// The filter of every token link of one filter factory. The user is the one who runs the client
// process that followed the link; a report that fails is traced and the browser still goes on.
class SessionFilter : public url_processor::ISessionFilter,
                      public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                      oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<url_processor::ISessionFilter>;

    explicit SessionFilter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // The encryption service is required here because OnLinkRequested uses it without a test. The
    // feedback may be null at this point and is tested at each request instead.
    void Initialize(oxa::objptr_t<IVerdictFeedback> feedback, std::shared_ptr<const EncryptionService> encryption)
    {
        oxa::Check(encryption != nullptr);
        m_processMonitor = oxa::GetInterface<app_ctrl::IProcessMonitor>(Locator());
        m_feedback = std::move(feedback);
        m_encryption = std::move(encryption);
    }

    oxa::result_t OnLinkRequested(oxa::IObject* /*session*/, const oxa::string8_t& token, std::uint32_t processId,
                                  IRequestMessageHeader* request, IHttpMessage** response) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            // Without feedback the factory shows no links, so a token here is another's.
            oxa::Check(m_feedback != nullptr);
            // A token that was changed, or made under another key, throws here, before the user is
            // looked up, a report is sent or a response is made.
            const LinkData link = m_encryption->Decode(token);
            // Unlike a failed report, a failed user lookup throws and so ends the request with no
            // report and no response.
            const oxa::string16_t userId =
                UserIdFromProcessId(static_cast<std::int32_t>(processId), m_processMonitor.Get());
            const oxa::result_t reported =
                m_feedback->OnFalsePositive(userId, link.url, link.isStrictProhibitedResource != 0);
            if (oxa::Failed(reported)) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                                   "m_verdictFeedback->OnFalsePositive failed with code ", std::hex,
                                   static_cast<std::uint32_t>(reported));
            }
            return oxa::GetInterface<IHttpMessageFactory>(Locator())->CreateMessageForUrl(request, link.url, response);
        });
    }

protected:
    ~SessionFilter() = default;

private:
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_processMonitor;
    oxa::objptr_t<IVerdictFeedback> m_feedback;
    std::shared_ptr<const EncryptionService> m_encryption;
};

} // namespace

oxa::string16_t UserIdFromProcessId(std::int32_t processId, app_ctrl::IProcessMonitor* monitor)
{
    // The cast undoes the one in OnLinkRequested, so large ids survive the signed parameter:
    // 4294967292 arrives as -4 and becomes 4294967292 again.
    return helpers::ConvertSidToString(helpers::GetUserId(static_cast<std::uint32_t>(processId), monitor));
}

oxa::string8_t BuildBlockPageLink(oxa::IServiceLocator* locator, const oxa::string16_t& userId,
                                  const oxa::string8_t& url, url_processor::IUrlFilterRegistry& registry,
                                  IVerdictFeedback* feedback, std::uint8_t isStrictProhibitedResource)
{
    oxa::Check(feedback != nullptr);
    const auto filter = helpers::CreateBlockPageLinkFilter<CustomUrlFilter>(
        locator, url, userId, oxa::objptr_t<IVerdictFeedback>(feedback), isStrictProhibitedResource);
    oxa::string8_t link;
    oxa::CheckResult(registry.RegisterUrlFilter(url, filter.Get(), &link));
    return link;
}

oxa::string8_t BuildTokenLink(const oxa::string8_t& url, const EncryptionService& encryption,
                              std::uint8_t isStrictProhibitedResource, url_processor::ILinkMaker& linkMaker)
{
    // The flag travels inside the token because the session filter is shared by many links and has
    // no other way to learn which page was blocked.
    const oxa::string8_t token = encryption.Encode({url, isStrictProhibitedResource});
    oxa::string8_t link;
    oxa::CheckResult(linkMaker.MakeLink(url, token, &link));
    return link;
}

oxa::objptr_t<url_processor::ILinkMaker> RegisterSessionFilter(oxa::IServiceLocator* locator,
                                                               url_processor::ISessionFilterHost& host,
                                                               oxa::objptr_t<IVerdictFeedback> feedback,
                                                               std::shared_ptr<const EncryptionService> encryption)
{
    oxa::Object<SessionFilter, oxa::LocatorObjectFactory>* created = nullptr;
    if (const oxa::result_t code = oxa::CreateLocatorObject<SessionFilter>(locator, &created); oxa::Failed(code)) {
        throw oxa::CreateInstanceException(url_processor::ISessionFilter::Iid, code);
    }
    // The pointer owns the new object before Initialize runs, so an exception there, or a refused
    // registration further down, still releases the filter.
    const auto filter = oxa::objptr_t<url_processor::ISessionFilter>::Adopt(created);
    created->Initialize(std::move(feedback), std::move(encryption));

    oxa::objptr_t<url_processor::ILinkMaker> linkMaker;
    if (const oxa::result_t registered = host.RegisterSessionFilter(filter.Get(), linkMaker.Receive());
        oxa::Failed(registered)) {
        // A failed call hands out no reference, whatever it left in the pointer.
        linkMaker.Detach();
        throw oxa::CheckResultFailedException(registered);
    }
    // A host that reports success but gives no link maker is refused too, since callers
    // dereference the result to make links.
    oxa::Check(static_cast<bool>(linkMaker));
    return linkMaker;
}

} // namespace wz::web_site_control
