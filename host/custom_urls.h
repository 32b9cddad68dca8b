// The host's custom URLs: links that lead back to a filter of the module. The processor's registry
// makes a link for an IUrlFilter; the session-filter host gives a link maker for an ISessionFilter,
// whose links carry a token. A link is "http://wz-link.example.com/" followed by a random ID of
// URL-safe characters (and, for a session filter's link, "?token=" and the token, percent-encoded),
// so that following it is an ordinary request that the pipeline hands to that filter alone. The
// registry keeps the newest 1,000 links; releasing a link maker removes its filter. Any thread;
// filters are called with no lock held.
#pragma once

#include "oxa/objptr.h"
#include "traffic_processing/custom_url_processor.h"
#include "traffic_processing/http_message.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace wz::host {

inline constexpr std::size_t CustomUrlLinkLimit = 1000;

// The host's steps that a test can make fail.
enum class CustomUrlStep : std::uint8_t
{
    // ICustomUrlProcessor::GetRegistry.
    Registry,
    // The registry's RegisterUrlFilter and RegisterFilter.
    UrlFilterRegistration,
    // ISessionFilterHost::RegisterSessionFilter.
    SessionFilterRegistration,
    // ILinkMaker::MakeLink.
    LinkMaking,
};

struct LinkAnswer
{
    // What the filter answered.
    oxa::result_t result = 0;
    oxa::objptr_t<traffic_processing::protocollers::http::IHttpMessage> message;
};

class CustomUrls
{
public:
    CustomUrls();
    ~CustomUrls();
    CustomUrls(const CustomUrls&) = delete;
    CustomUrls& operator=(const CustomUrls&) = delete;

    oxa::objptr_t<traffic_processing::protocollers::http::custom_url_processor::ICustomUrlProcessor> Processor() const;
    oxa::objptr_t<traffic_processing::protocollers::http::custom_url_processor::ISessionFilterHost>
    SessionFilterHost() const;

    // When `url` is a link that is still kept, the answer of its filter to the request `header` of
    // the client process `processId`; nothing otherwise.
    std::optional<LinkAnswer> Serve(const std::string& url, std::uint32_t processId, oxa::IObject* session,
                                    traffic_processing::protocollers::http::IRequestMessageHeader* header) const;

    // The links that the registry keeps; a session filter's links are not counted.
    std::size_t LinkCount() const;
    // `step` answers `code` from now on; 0 makes it work again.
    void Fail(CustomUrlStep step, oxa::result_t code);
    // Lets every filter go, as a host does before it unloads the module.
    void Clear();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace wz::host
