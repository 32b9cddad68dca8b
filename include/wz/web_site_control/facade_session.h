// The producer side of web site control: a feature that decides about pages by category or by list
// implements these, and the generic HTTP filters (see filter_factory_provider.h) ask them. The
// filters call on the pipeline thread of each HTTP exchange, many exchanges at once, so analyzers,
// session factories and content-blocker factories accept concurrent calls; one session object
// serves one response filter only.
#pragma once

#include "browser_integration/content_blocker.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/http_message.h"
#include "wz/web_site_control/verdict.h"

#include <cstdint>

namespace wz::web_site_control {

// One HTTP request, for the analyzer.
struct RequestInfo
{
    // As the pipeline gives it.
    oxa::string8_t url;
    // The server's socket address as text: dotted IPv4 or bracketed IPv6, with the port.
    oxa::string8_t hostAddress;
    // The "Referer" header; empty when absent.
    oxa::string8_t referer;
    std::int32_t processId = -1;
};

// One HTTP response, for the session factory.
struct ResponseInfo
{
    // The request URL of the response's exchange.
    oxa::string8_t url;
    oxa::string8_t referer;
    // The media type followed by "; charset=utf-8": sessions get the body as UTF-8.
    oxa::string8_t contentType;
    oxa::string8_t hostAddress;
    // 0 when the header is absent or no number.
    std::uint32_t contentLength = 0;
    std::int32_t processId = -1;
    // The browser's blocker for this page or image; null unless the response factory was asked to
    // use one and has a content-blocker factory.
    oxa::objptr_t<browser_integration::content_blocker::IContentBlocker> contentBlocker;
};

// The user ID given to Analyze, CreateSession and IVerdictFeedback is the standard string form of
// the SID of the user who runs the client process.

struct IWebSiteControlUrlAnalyzer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xBDF57C68;

    // Slot 3: called once per request that the factory admits, before the request leaves. Deny
    // (exactly 1) blocks the request at once; any other action lets it go on, final or not.
    // `verdict` comes default-constructed; a failure stops the request filter with its code.
    virtual oxa::result_t Analyze(const oxa::string16_t& userId, const RequestInfo& request,
                                  Verdict& verdict) noexcept = 0;
};

// No interface ID of its own: QueryInterface answers the ID 0 only.
struct IWebSiteControlFacadeSession : oxa::IObject
{
    // Slot 3: the next body chunk, as the pipeline gave it.
    virtual oxa::result_t OnContentData(const traffic_processing::protocollers::http::ByteRange* chunk) noexcept = 0;
    // Slot 4: the body is complete.
    virtual oxa::result_t OnContentEnd() noexcept = 0;
    // Slot 5: asked after every chunk and after the end, with a default-constructed `verdict`.
    // After a chunk: not final needs more of the body, final Deny (exactly 1) blocks, final Allow
    // lets the response go on. After the end any action but Allow blocks, final or not.
    virtual oxa::result_t GetVerdict(Verdict& verdict) noexcept = 0;
};

struct IWebSiteControlFacadeSessionFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x4A950CC2;

    // Slot 3: called once per response that the factory admits; must give a session.
    virtual oxa::result_t CreateSession(const oxa::string16_t& userId, const ResponseInfo& response,
                                        IWebSiteControlFacadeSession** session) noexcept = 0;
};

struct IContentBlockerFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xEC243D01;

    // Slot 3: a blocker for the page `url` (UTF-8) of the client process `processId`.
    virtual oxa::result_t
    CreateContentBlocker(const oxa::string8_t& url, const std::uint32_t& processId,
                         browser_integration::content_blocker::IContentBlocker** blocker) noexcept = 0;
    // Slot 4: the same for an image response.
    virtual oxa::result_t
    CreateImageContentBlocker(const oxa::string8_t& url, const std::uint32_t& processId,
                              browser_integration::content_blocker::IContentBlocker** blocker) noexcept = 0;
};

} // namespace wz::web_site_control
