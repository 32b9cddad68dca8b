/*
 * Finishes one asynchronous URL lookup and hands the notify a single merged response. The
 * constructor answers the local URLs at once and keeps them with the cloud URLs and the
 * posted-order flags. HandleResult leaves the registry first, then either converts the service's
 * answers or falls back to items without cloud data. Each path it takes after that ends in
 * Deliver, which merges cloud and local items and passes the result to DeliverResponse.
 */
#include "services/webnetstat/qmr_url_info_async_callback.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/serialization.h"
#include "services/webnetstat/records/record_descriptors.h"
#include "services/webnetstat/url_info_conversion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <utility>

namespace webnetstat {
namespace {

using Items = oxa::types::vector_t<WebNetStatURLInfo>;

constexpr const char* HandleResultName = "webnetstat::QmrUrlInfoAsyncCallback::HandleResult";

// Runs the given URLs through MakeLocalAnswers, the same routine that answers local URLs, and
// keeps just the items. HandleResult uses it for the cloud URLs when their verdicts cannot be had.
Items NoDataItems(const pnx::qmr4urls::UrlRequests& entries)
{
    WebNetStatURLsResponse response;
    MakeLocalAnswers(entries, response);
    // A member of a local object is not moved implicitly on return, so without std::move the list
    // would be copied.
    return std::move(response.items);
}

// The items of both lists in the posted order that `isLocal` keeps; each list is in that order too.
// Flags that do not count the items of each list fail the check.
Items InPostedOrder(Items& cloudItems, const Items& localItems, const std::vector<bool>& isLocal)
{
    // Both counts are checked before the merge because the loop advances the two iterators without
    // testing for their ends. With flags {false, true, false} the lists must hold two cloud items
    // and one local item; cloud {a, c} and local {b} then give a, b, c.
    const auto localFlags = static_cast<std::size_t>(std::count(isLocal.begin(), isLocal.end(), true));
    oxa::Check(localFlags == localItems.size() && isLocal.size() - localFlags == cloudItems.size());
    Items items;
    items.reserve(static_cast<Items::size_type>(isLocal.size()));
    auto cloud = cloudItems.begin();
    auto local = localItems.begin();
    for (const bool localUrl : isLocal) {
        if (localUrl) {
            items.push_back(*local++);
        } else {
            // Cloud items are moved out, which leaves `cloudItems` with moved-from elements; local
            // items come from a const list and are copied.
            items.push_back(std::move(*cloud++));
        }
    }
    return items;
}

} // namespace

void DeliverResponse(IWebNetStatResponseNotify& notify, const WebNetStatURLsResponse& response,
                     oxa::IAllocator* allocator)
{
    // The holder lives on this stack frame, so the pointer given to OnResponse is good just for
    // the length of that call.
    oxa::SerObjHolder holder;
    holder.CopyFrom(&response, oxa::ser::DescriptorOf<WebNetStatURLsResponse>(), allocator);
    notify.OnResponse(&holder);
}

QmrUrlInfoAsyncCallback::QmrUrlInfoAsyncCallback(oxa::IServiceLocator* locator, SplitUrls urls,
                                                 IWebNetStatResponseNotify* notify, ICallbackRemover* remover)
    : ObjectRootEx(locator),
      m_cloud(std::move(urls.cloud)),
      m_isLocal(std::move(urls.isLocal)),
      m_notify(notify),
      m_remover(remover)
{
    // `urls.local` is still intact here: the initializers moved out the other two members of
    // `urls` and not this one.
    MakeLocalAnswers(urls.local, m_prepared);
}

oxa::result_t QmrUrlInfoAsyncCallback::HandleResult(oxa::result_t result,
                                                    const pnx::qmr4urls::UrlInfos& answers) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // False means that a Cancel took the callback out first; its answer is delivered all the same.
        if (oxa::Failed(m_remover->Remove(this))) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, HandleResultName,
                               " couldn't delete callback from callback manager!");
        }
        if (result != oxa::result::Ok) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, HandleResultName, " error from PNX: ", std::hex,
                               static_cast<std::uint32_t>(result));
            Deliver(NoDataItems(m_cloud));
            return oxa::result::Ok;
        }
        // Answers are paired with the URLs by position, which a list of another length cannot give.
        if (answers.size() != m_cloud.size()) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, HandleResultName,
                               " wrong number of answers from PNX: ", answers.size(), " for ", m_cloud.size(), " urls");
            Deliver(NoDataItems(m_cloud));
            return oxa::result::Ok;
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                           "qmr async request completed; request: ", PrintedUrls{m_cloud},
                           "; response: ", PrintedAnswers{answers});
        Items items;
        // The inner boundary turns an exception from the conversion into a code. Without it the
        // exception would leave through the outer boundary and the notify would get no response.
        const oxa::result_t converted = oxa::AtBoundary(Tracer(), [&] { ConvertUrlInfos(answers, items); });
        if (oxa::Failed(converted)) {
            Deliver(NoDataItems(m_cloud));
            return converted;
        }
        // Converted items take the URL text from the request at the same position, so the
        // conversion must keep the order and number of the answers.
        for (Items::size_type index = 0; index < items.size(); ++index) {
            items[index].url = m_cloud[index].url;
        }
        Deliver(std::move(items));
        return oxa::result::Ok;
    });
}

void QmrUrlInfoAsyncCallback::Deliver(Items cloudItems)
{
    WebNetStatURLsResponse response;
    response.context = m_prepared.context;
    response.items = InPostedOrder(cloudItems, m_prepared.items, m_isLocal);
    DeliverResponse(*m_notify, response, AllocatorService());
}

} // namespace webnetstat
