// One asynchronous lookup of the statistics client: what was asked, the answers of its local URLs,
// and whom to tell. The host's URL-information service calls HandleResult once, on its own thread
// (or the client calls it at once when the lookup did not start); the callback takes itself out of
// the registry and gives the notify one WebNetStatURLsResponse with an item for every URL posted,
// in the order they were posted: cloud URLs with their normalized text, local ones as posted. A
// lookup that failed, came back with a wrong number of answers or with a verdict that is not known
// answers every cloud URL without cloud data. No lock is held while the notify runs.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/allocator.h"
#include "oxa/objptr.h"
#include "pnx/qmr4urls/url_info_service.h"
#include "services/webnetstat/qmr_callback_manager.h"
#include "webnetstat/url_info_records.h"
#include "webnetstat/web_net_stat.h"

#include <vector>

namespace webnetstat {

// The URLs of one posted request, split by the local URL filter; each list keeps the posted order.
struct SplitUrls
{
    // With their normalized texts, as the service is asked.
    pnx::qmr4urls::UrlRequests cloud;
    pnx::qmr4urls::UrlRequests local;
    // One flag per URL posted, in order: whether it is local.
    std::vector<bool> isLocal;
};

// Hands `response` to `notify` in a holder of its own, made with `allocator`.
void DeliverResponse(IWebNetStatResponseNotify& notify, const WebNetStatURLsResponse& response,
                     oxa::IAllocator* allocator);

class QmrUrlInfoAsyncCallback : public pnx::qmr4urls::IUrlInfoAsyncCallback,
                                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pnx::qmr4urls::IUrlInfoAsyncCallback>;

    // Keeps a reference to `notify` and to `remover` for its whole life.
    QmrUrlInfoAsyncCallback(oxa::IServiceLocator* locator, SplitUrls urls, IWebNetStatResponseNotify* notify,
                            ICallbackRemover* remover);

    // Answers 0 also for a lookup that failed; an answer that does not convert is traced, answered
    // without cloud data, and its code returned.
    oxa::result_t HandleResult(oxa::result_t result, const pnx::qmr4urls::UrlInfos& answers) noexcept override;

private:
    // Tells the notify the items of the cloud URLs, in the order of the cloud list, merged with the
    // local answers into the posted order.
    void Deliver(oxa::types::vector_t<WebNetStatURLInfo> cloudItems);

    pnx::qmr4urls::UrlRequests m_cloud;
    // The answers of the local URLs, made when the lookup starts.
    WebNetStatURLsResponse m_prepared;
    std::vector<bool> m_isLocal;
    oxa::objptr_t<IWebNetStatResponseNotify> m_notify;
    oxa::objptr_t<ICallbackRemover> m_remover;
};

} // namespace webnetstat
