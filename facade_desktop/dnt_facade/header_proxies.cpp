/*
 * Lets the engine work on the host's own headers: field operations pass straight through, while
 * first lines are copied member by member between the host's structures and the engine's. Nothing
 * is cached, so a read asks the host again and sees earlier changes. The shared forwarding code is
 * a template over the engine's face and the host's header type, and the two concrete proxies add
 * the first-line methods, reaching the host through HostHeader().
 */
#include "facade_desktop/dnt_facade/header_proxies.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <utility>

namespace wz::dnt_facade {

namespace http = traffic_processing::protocollers::http;

template <class Face, class Host>
ForwardingHeader<Face, Host>::ForwardingHeader(oxa::IServiceLocator* locator, Host* header)
    : ObjectRootEx(locator), m_header(header)
{
    // HostHeader() and the forwarding methods dereference the pointer unchecked, so null has to be
    // stopped here.
    oxa::Check(header != nullptr);
}

template <class Face, class Host>
oxa::result_t ForwardingHeader<Face, Host>::SetField(const oxa::string8_t& name, const oxa::string8_t& value) noexcept
{
    // The lambda returns the host's code instead of checking it, so the engine receives that
    // answer itself. The other forwarding methods do the same.
    return oxa::AtBoundary(Tracer(), [&] { return m_header->SetField(name, value); });
}

template <class Face, class Host>
oxa::result_t ForwardingHeader<Face, Host>::RemoveField(const oxa::string8_t& name) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { return m_header->RemoveField(name); });
}

template <class Face, class Host>
oxa::result_t ForwardingHeader<Face, Host>::Reserved5() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { return m_header->Reserved5(); });
}

template <class Face, class Host>
oxa::result_t ForwardingHeader<Face, Host>::GetField(const oxa::string8_t& name, oxa::string8_t* value) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { return m_header->GetField(name, value); });
}

template <class Face, class Host>
oxa::result_t ForwardingHeader<Face, Host>::Reserved7() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { return m_header->Reserved7(); });
}

template <class Face, class Host>
oxa::result_t ForwardingHeader<Face, Host>::Reserved8() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { return m_header->Reserved8(); });
}

template <class Face, class Host>
oxa::result_t ForwardingHeader<Face, Host>::Reserved9() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { return m_header->Reserved9(); });
}

template <class Face, class Host>
oxa::result_t ForwardingHeader<Face, Host>::Reserved10() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { return m_header->Reserved10(); });
}

// The member bodies are visible in this source file alone, so other sources link against these two
// instantiations. A proxy over another pair of types needs its own line here, after the
// definitions above.
template class ForwardingHeader<dnt_engine::IRequestMessageHeader, http::IRequestMessageHeader>;
template class ForwardingHeader<dnt_engine::IResponseMessageHeader, http::IResponseMessageHeader>;

oxa::result_t HttpRequestHeaderProxy::GetFirstLine(dnt_engine::RequestFirstLine* line) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(line != nullptr);
        wz::helpers::SessionInformation hostLine;
        // Read into a local first: if the host fails, the engine's `line` stays untouched.
        oxa::CheckResult(HostHeader().GetRequestLine(&hostLine));
        line->target = std::move(hostLine.target);
        line->method = std::move(hostLine.method);
        line->version = std::move(hostLine.version);
    });
}

oxa::result_t HttpRequestHeaderProxy::SetFirstLine(const oxa::string8_t& target) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        wz::helpers::SessionInformation hostLine;
        // The host takes a whole request line, so the current one is read to keep its method and
        // version. With GET and /a in place, a call with /b writes GET and /b. If the read fails,
        // nothing is written.
        oxa::CheckResult(HostHeader().GetRequestLine(&hostLine));
        hostLine.target = target;
        return HostHeader().SetRequestLine(hostLine);
    });
}

oxa::result_t HttpResponseHeaderProxy::GetFirstLine(dnt_engine::ResponseFirstLine* line) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(line != nullptr);
        http::StatusLine hostLine;
        oxa::CheckResult(HostHeader().GetStatusLine(&hostLine));
        line->version = hostLine.version;
        line->statusCode = hostLine.statusCode;
        line->reason = hostLine.reason;
    });
}

} // namespace wz::dnt_facade
