// The pipeline's request and response headers of one exchange as the tracking-protection engine
// reads and changes them (wz/dnt_engine/message.h). Slots 3 to 10 go to the same slots of the
// host's header, with the host's answers; the first line is translated between the two forms.
// Made by a DntSession for one engine call and not counted (UncountedObject); each keeps a
// counted reference to the host's header. The thread of that call.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/http_message.h"
#include "wz/dnt_engine/message.h"

namespace wz::dnt_facade {

// The pipeline's header slots 3 to 10 under the engine's face `Face`, over the host header `Host`.
template <class Face, class Host>
class ForwardingHeader : public Face, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<Face>;

    // A null `header` throws oxa::CheckFailedException.
    ForwardingHeader(oxa::IServiceLocator* locator, Host* header);

    oxa::result_t SetField(const oxa::string8_t& name, const oxa::string8_t& value) noexcept override;
    oxa::result_t RemoveField(const oxa::string8_t& name) noexcept override;
    oxa::result_t Reserved5() noexcept override;
    oxa::result_t GetField(const oxa::string8_t& name, oxa::string8_t* value) noexcept override;
    oxa::result_t Reserved7() noexcept override;
    oxa::result_t Reserved8() noexcept override;
    oxa::result_t Reserved9() noexcept override;
    oxa::result_t Reserved10() noexcept override;

protected:
    Host& HostHeader() const noexcept
    {
        return *m_header;
    }

private:
    oxa::objptr_t<Host> m_header;
};

class HttpRequestHeaderProxy : public ForwardingHeader<dnt_engine::IRequestMessageHeader,
                                                       traffic_processing::protocollers::http::IRequestMessageHeader>
{
public:
    using ForwardingHeader::ForwardingHeader;

    oxa::result_t GetFirstLine(dnt_engine::RequestFirstLine* line) noexcept override;
    // Only the target changes; the host's answer to the write is returned.
    oxa::result_t SetFirstLine(const oxa::string8_t& target) noexcept override;
};

class HttpResponseHeaderProxy : public ForwardingHeader<dnt_engine::IResponseMessageHeader,
                                                        traffic_processing::protocollers::http::IResponseMessageHeader>
{
public:
    using ForwardingHeader::ForwardingHeader;

    oxa::result_t GetFirstLine(dnt_engine::ResponseFirstLine* line) noexcept override;
};

} // namespace wz::dnt_facade
