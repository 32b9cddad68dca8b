// The filter registrations of the stand-in HTTP pipeline and the services through which filters
// make and remove them. A registration keeps what its filter registered: the factory and
// descriptor of each side, the factories of the body transformers that the descriptor names
// (made once, when it registers) and the TLS binding. It is immutable, except that removing it
// marks it: a removed registration is asked for no filter, also by exchanges that run on, which
// keep it alive until they end. Any thread.
#pragma once

#include "host/http_common.h"
#include "host/tls_filters.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"
#include "traffic_processing/http_pipeline.h"
#include "traffic_processing/http_transformer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace wz::host {

// Where the factories of body transformers come from, by class ID; null: no such class.
using TransformerFactoryLookup = std::function<oxa::objptr_t<oxa::IObjectFactory>(oxa::clsid_t classId)>;

template <class FilterFactory, class TransformerFactoryInterface>
struct RegisteredSide
{
    using TransformerFactory = TransformerFactoryInterface;

    std::uint32_t filterId = 0;
    // The descriptor's second word.
    std::uint32_t mode = 0;
    std::uint32_t order = 0;
    oxa::objptr_t<FilterFactory> factory;
    // Those that could be made, in the descriptor's order.
    std::vector<oxa::objptr_t<TransformerFactory>> transformers;
};

using RegisteredRequestSide =
    RegisteredSide<traffic_processing::protocollers::http::pipeline::IRequestFilterFactory,
                   traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory>;
using RegisteredResponseSide =
    RegisteredSide<traffic_processing::protocollers::http::pipeline::IResponseFilterFactory,
                   traffic_processing::protocollers::http::pipeline::IResponseTransformerFactory>;

// What a cookie's registration holds, so that each remove slot removes only what its register
// slot made.
enum class RegistrationKind : std::uint32_t
{
    Request = 1,
    Response = 2,
    Both = 3,
};

struct Registration
{
    bool HasRequestSide() const noexcept
    {
        return kind != RegistrationKind::Response;
    }
    bool HasResponseSide() const noexcept
    {
        return kind != RegistrationKind::Request;
    }

    // Registrations are ordered by it, after the descriptor's order word.
    std::uint32_t sequence = 0;
    RegistrationKind kind = RegistrationKind::Request;
    // Each side is filled when the kind has it.
    RegisteredRequestSide request;
    RegisteredResponseSide response;
    std::optional<TlsBinding> tls;
    std::atomic<bool> removed{false};
};

using RegistrationList = std::vector<std::shared_ptr<const Registration>>;

class Registry
{
public:
    // Gives the registration its sequence and answers its cookie.
    traffic_processing::protocollers::http::pipeline::RegistrationCookie
    Add(std::shared_ptr<Registration> registration);
    // Removes the registration of `cookie` when it is of `kind`; 0x8000004C otherwise.
    oxa::result_t Remove(traffic_processing::protocollers::http::pipeline::RegistrationCookie cookie,
                         RegistrationKind kind);
    RegistrationList Current() const;
    std::size_t Count() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Registration>> m_registrations;
    std::uint32_t m_nextSequence = 1;
};

// What the pipeline's services share; they may outlive the pipeline.
struct PipelineCore
{
    // Serves the transformer factories that registrations make; it outlives the pipeline.
    oxa::IServiceLocator* locator = nullptr;
    oxa::objptr_t<oxa::ITracer> tracer;
    TransformerFactoryLookup transformers;
    Registry registry;
    std::shared_ptr<HostCallFailures> failures = std::make_shared<HostCallFailures>();
};

oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IHttpPipelineService>
CreatePipelineService(std::shared_ptr<PipelineCore> core);

oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IHttpPipelineServiceV1>
CreatePipelineServiceV1(std::shared_ptr<PipelineCore> core);

} // namespace wz::host
