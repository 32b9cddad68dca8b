#include "services/webnetstat/web_net_stat.h"

#include "internal/helpers/text/file_name.h"
#include "internal/helpers/url/url_normalization.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/tracer.h"
#include "services/webnetstat/qmr_url_info_async_callback.h"
#include "services/webnetstat/records/record_descriptors.h"
#include "services/webnetstat/url_info_conversion.h"
#include "services/webnetstat/zones/configuration.h"

#include <cstdint>
#include <ios>
#include <utility>

namespace webnetstat {

struct WebNetStat::Construction
{
    WebNetStatSettings settings;
    std::unique_ptr<UpdateableConfiguration> configuration;
};

namespace {

using pnx::qmr4urls::UrlRequest;
using pnx::qmr4urls::UrlRequests;

// The normalizer's mode for URLs that go to the cloud.
constexpr std::uint32_t CloudUrlForm = 2;

UrlRequest Entry(oxa::string8_t url)
{
    UrlRequest entry;
    entry.url = std::move(url);
    return entry;
}

// The page the URLs were found on, normalized; an empty one goes as it is.
UrlRequest ParentEntry(app_core::IUrlTextNormalizer& normalizer, const oxa::string8_t& parentUrl)
{
    return Entry(parentUrl.empty() ? oxa::string8_t() : wz::helpers::NormalizeUrl(normalizer, parentUrl, CloudUrlForm));
}

// The record held by `holder` when it is of type Record; anything else fails the check.
template <class Record>
const Record& RecordOf(const oxa::SerObjHolder* holder)
{
    oxa::Check(holder != nullptr && holder->Descriptor() != nullptr && holder->Object() != nullptr);
    oxa::Check(holder->Descriptor()->typeId == Record::TypeId);
    return *static_cast<const Record*>(holder->Object());
}

// `info` into `holder`, in memory of the holder's allocator or, for a holder without one, `fallback`.
void Store(const WebNetStatURLInfo& info, oxa::SerObjHolder& holder, oxa::IAllocator* fallback)
{
    oxa::IAllocator* allocator = holder.AllocatorService() != nullptr ? holder.AllocatorService() : fallback;
    holder.CopyFrom(&info, oxa::ser::DescriptorOf<WebNetStatURLInfo>(), allocator);
}

// The remover of `callbacks`; a failed query throws CheckResultFailedException with its code.
oxa::objptr_t<ICallbackRemover> RemoverOf(ICallbackManager& callbacks)
{
    oxa::objptr_t<ICallbackRemover> remover;
    oxa::CheckResult(callbacks.QueryInterface(ICallbackRemover::Iid, remover.ReceiveObject()));
    return remover;
}

SplitUrls Split(const WebNetStatURLsRequest& request, const UpdateableConfiguration& configuration)
{
    SplitUrls urls;
    urls.isLocal.reserve(request.urls.size());
    for (const oxa::string8_t& url : request.urls) {
        const bool local = IsLocalUrl(url, configuration);
        (local ? urls.local : urls.cloud).push_back(Entry(url));
        urls.isLocal.push_back(local);
    }
    return urls;
}

} // namespace

WebNetStat::WebNetStat(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_service(oxa::GetInterface<pnx::qmr4urls::IUrlInfoService>(locator)),
      m_normalizer(oxa::GetInterface<app_core::IUrlTextNormalizer>(locator)),
      m_callbacks(oxa::CreateInstance<ICallbackManager, QmrCallbackManager>(locator)),
      m_statistics(locator)
{}

WebNetStat::~WebNetStat()
{
    // Each registered callback holds the manager; a lookup that the service dropped unanswered
    // would otherwise keep both, and the module, alive for good.
    m_callbacks->RemoveAll();
}

oxa::result_t WebNetStat::GetUrlsInfo(const oxa::SerObjHolder* request, oxa::SerObjHolder* response) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(response != nullptr);
        LookUp(Source::Cloud, RecordOf<WebNetStatURLRequest>(request), *response);
    });
}

oxa::result_t WebNetStat::Post(const oxa::SerObjHolder* record, IWebNetStatResponseNotify* notify) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(record != nullptr && record->Descriptor() != nullptr && record->Object() != nullptr);
        if (record->Descriptor()->typeId != WebNetStatURLsRequest::TypeId) {
            m_statistics.DispatchStatistics(record->View());
            return;
        }
        oxa::Check(notify != nullptr);
        const auto construction = Constructed();
        const auto& request = RecordOf<WebNetStatURLsRequest>(record);
        SplitUrls urls = Split(request, *construction->configuration);
        if (urls.cloud.empty()) {
            WebNetStatURLsResponse response;
            MakeLocalAnswers(urls.local, response);
            DeliverResponse(*notify, response, AllocatorService());
            return;
        }

        for (UrlRequest& entry : urls.cloud) {
            entry.url = wz::helpers::NormalizeUrl(*m_normalizer, entry.url, CloudUrlForm);
        }
        const UrlRequests cloud = urls.cloud;
        const auto remover = RemoverOf(*m_callbacks);
        const auto callback = oxa::CreateObject<pnx::qmr4urls::IUrlInfoAsyncCallback, QmrUrlInfoAsyncCallback>(
            Locator(), Locator(), std::move(urls), notify, remover.Get());
        const UrlRequest parent = ParentEntry(*m_normalizer, request.parentUrl);
        oxa::CheckResult(m_callbacks->Register(notify, callback.Get()));

        const oxa::result_t started = m_service->GetUrlsInfoAsync(parent, cloud, callback.Get());
        if (oxa::Failed(started)) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, "Qmr4Urls::GetUrlsInfoAsync failed: ", std::hex,
                               static_cast<std::uint32_t>(started));
            // The callback leaves the registry and answers every URL without cloud data.
            callback->HandleResult(started, {});
        }
    });
}

oxa::result_t WebNetStat::GetUrlsInfoFromCache(const oxa::SerObjHolder* request, oxa::SerObjHolder* response) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(response != nullptr);
        LookUp(Source::Cache, RecordOf<WebNetStatURLRequest>(request), *response);
    });
}

oxa::result_t WebNetStat::Cancel(IWebNetStatResponseNotify* notify) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(notify != nullptr);
        oxa::objptr_t<pnx::qmr4urls::IUrlInfoAsyncCallback> callback;
        oxa::CheckResult(m_callbacks->Take(notify, callback.Receive()));
        if (callback) {
            oxa::CheckResult(m_service->Cancel(callback.Get()));
        }
    });
}

oxa::result_t WebNetStat::GetUrlInfo(const oxa::string8_t& url, oxa::SerObjHolder* info) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(info != nullptr && !url.empty());
        WebNetStatURLRequest request;
        request.url = url;
        LookUp(Source::Cache, request, *info);
    });
}

oxa::result_t WebNetStat::Construct(const WebNetStatSettings* settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(settings != nullptr);
        auto construction = std::make_shared<Construction>();
        construction->settings = *settings;
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                           "webnetstat constructed; settings: ", "{ qmrTimeoutMs=", settings->qmrTimeoutMs,
                           ", configFile=", settings->configFile, " }");
        oxa::objptr_t<storage::IDataStorage> storage;
        {
            const std::lock_guard lock(m_mutex);
            storage = m_storage;
        }
        // A configuration that does not load leaves the settings and the configuration in force.
        construction->configuration =
            std::make_unique<UpdateableConfiguration>(Locator(), storage.Get(), settings->configFile);
        const std::lock_guard lock(m_mutex);
        m_construction = std::move(construction);
    });
}

oxa::result_t WebNetStat::VerifyUpdate(const app_core::service_manager::Updates* updates) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "webnetstat::WebNetStat::VerifyUpdate");
        oxa::Check(updates != nullptr && updates->size() == 1);
        const auto construction = Constructed();
        const oxa::string16_t configName = wz::helpers::FileNameOf(construction->settings.configFile);
        for (const auto& file : (*updates)[0].files) {
            if (wz::helpers::FileNameOf(file.path) == configName) {
                construction->configuration->Prepare(nullptr);
                return;
            }
        }
    });
}

oxa::result_t WebNetStat::HandleUpdate() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "webnetstat::WebNetStat::HandleUpdate");
        Constructed()->configuration->SwitchToUpdate();
    });
}

oxa::result_t WebNetStat::RollbackUpdate() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "webnetstat::WebNetStat::RollbackUpdate");
        Constructed()->configuration->RollbackUpdate();
    });
}

oxa::result_t WebNetStat::SetStorage(storage::IDataStorage* storage) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(storage != nullptr);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "storage set");
        const std::lock_guard lock(m_mutex);
        m_storage = storage;
    });
}

oxa::result_t WebNetStat::VerifyUpdate(storage::IDataStorage* storage) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(storage != nullptr);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "webnetstat::WebNetStat::VerifyUpdate");
        Constructed()->configuration->Prepare(storage);
    });
}

oxa::result_t WebNetStat::CommitUpdate() noexcept
{
    oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "webnetstat::WebNetStat::HandleUpdate");
        Constructed()->configuration->SwitchToUpdate();
    });
    return oxa::result::Ok;
}

void WebNetStat::LookUp(Source source, const WebNetStatURLRequest& request, oxa::SerObjHolder& response)
{
    const auto construction = Constructed();
    if (IsLocalUrl(request.url, *construction->configuration)) {
        Store(MakeNoDataAnswer(request.url), response, AllocatorService());
        return;
    }

    UrlRequests urls;
    urls.push_back(Entry(wz::helpers::NormalizeUrl(*m_normalizer, request.url, CloudUrlForm)));
    const UrlRequest parent = ParentEntry(*m_normalizer, request.parentUrl);
    pnx::qmr4urls::UrlInfos answers;
    if (source == Source::Cloud) {
        oxa::CheckResult(m_service->GetUrlsInfo(parent, urls, construction->settings.qmrTimeoutMs, &answers));
    } else {
        oxa::CheckResult(m_service->GetUrlsInfoFromCache(parent, urls, &answers));
    }
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                       source == Source::Cloud ? "qmr sync request performed; request: "
                                               : "qmr cache request performed; request: ",
                       PrintedUrls{urls}, "; response: ", PrintedAnswers{answers});
    // The answer is read by position: a list of another length pairs it with no URL for sure.
    oxa::Check(answers.size() == urls.size());

    const pnx::qmr4urls::UrlInfo& answer = answers[0];
    if (source == Source::Cache && answer.pnxError != 0) {
        response.Clear();
        return;
    }
    WebNetStatURLInfo info = ConvertUrlInfo(answer);
    info.url = request.url;
    Store(info, response, AllocatorService());
}

std::shared_ptr<const WebNetStat::Construction> WebNetStat::Constructed() const
{
    const std::lock_guard lock(m_mutex);
    oxa::Check(m_construction != nullptr);
    return m_construction;
}

} // namespace webnetstat
