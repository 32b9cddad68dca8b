// The component behind class 0xE331AC71: the one client of the host's URL-information service and
// where every statistics record is posted. URLs that the local URL filter calls local are answered
// at once without cloud data and never leave the machine; the others go to the service with their
// normalized text, synchronously (from the cloud with the configured time-out, or from the
// service's cache) or asynchronously, the answer then reaching the poster's notify on the
// service's thread. Every other posted record goes to the statistics converter.
//
// Lookups and zone updates need a successful Construct, which loads the zone configuration (from
// the storage that SetStorage gave, or from the file); before it they fail with 0x80000072 and
// tell no notify. Statistics need nothing. The configuration is updated through either update
// protocol: verify (which prepares), then handle or commit (which switches), or rollback.
//
// Lookups, posts and cancels come from any thread at once; Construct, SetStorage and the update
// calls come from the host one at a time. The component holds no lock while it calls the host.
// When it goes it empties the registry of pending lookups, whose answers still reach their
// notifies when they come.
#pragma once

#include "app_core/service_manager/storage_update.h"
#include "app_core/service_manager/update_delegate.h"
#include "app_core/url_text_normalizer.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "pnx/qmr4urls/url_info_service.h"
#include "services/webnetstat/qmr_callback_manager.h"
#include "services/webnetstat/statistics/statistics_converter.h"
#include "storage/data_storage.h"
#include "webnetstat/url_info_records.h"
#include "webnetstat/web_net_stat.h"

#include <memory>
#include <mutex>

namespace webnetstat {

class WebNetStat : public IWebNetStat2,
                   public IUrlReputation,
                   public IWebNetStatConstruct,
                   public app_core::service_manager::IUpdateDelegate,
                   public app_core::service_manager::IStorageObjectState,
                   public app_core::service_manager::IStorageUpdateDelegate,
                   public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                   oxa::NonCopyable
{
public:
    using Interfaces =
        oxa::InterfaceList<IWebNetStat2, IWebNetStat, IUrlReputation, IWebNetStatConstruct,
                           app_core::service_manager::IUpdateDelegate, app_core::service_manager::IStorageObjectState,
                           app_core::service_manager::IStorageUpdateDelegate>;

    // Takes the URL-information service, the URL text normalizer, and for the statistics the URL
    // normalization service and the statistics sender; a missing one throws
    // oxa::GetInterfaceException for its ID.
    explicit WebNetStat(oxa::IServiceLocator* locator);
    ~WebNetStat();

    oxa::result_t GetUrlsInfo(const oxa::SerObjHolder* request, oxa::SerObjHolder* response) noexcept override;
    oxa::result_t Post(const oxa::SerObjHolder* record, IWebNetStatResponseNotify* notify) noexcept override;
    oxa::result_t GetUrlsInfoFromCache(const oxa::SerObjHolder* request, oxa::SerObjHolder* response) noexcept override;
    oxa::result_t Cancel(IWebNetStatResponseNotify* notify) noexcept override;

    oxa::result_t GetUrlInfo(const oxa::string8_t& url, oxa::SerObjHolder* info) noexcept override;

    // A configuration that does not load fails it and keeps the settings in force with the
    // configuration: a new file name must not stand for the zones of the old file.
    oxa::result_t Construct(const WebNetStatSettings* settings) noexcept override;

    oxa::result_t VerifyUpdate(const app_core::service_manager::Updates* updates) noexcept override;
    oxa::result_t HandleUpdate() noexcept override;
    // Both protocols: drops what VerifyUpdate prepared.
    oxa::result_t RollbackUpdate() noexcept override;

    oxa::result_t SetStorage(storage::IDataStorage* storage) noexcept override;

    oxa::result_t VerifyUpdate(storage::IDataStorage* storage) noexcept override;
    // Traces a failure and answers 0 all the same.
    oxa::result_t CommitUpdate() noexcept override;

private:
    // What a successful Construct set up; replaced whole by the next one.
    struct Construction;
    enum class Source : bool
    {
        Cloud,
        Cache,
    };

    // The lookup of the one URL of `request` into `response`, which a failure leaves as it was.
    void LookUp(Source source, const WebNetStatURLRequest& request, oxa::SerObjHolder& response);
    // What Construct set up; before a successful one, fails the check.
    std::shared_ptr<const Construction> Constructed() const;

    oxa::objptr_t<pnx::qmr4urls::IUrlInfoService> m_service;
    oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
    oxa::objptr_t<ICallbackManager> m_callbacks;
    StatisticsConverter m_statistics;

    // Guards the two below: a second Construct may replace what lookups in flight still use.
    mutable std::mutex m_mutex;
    std::shared_ptr<const Construction> m_construction;
    oxa::objptr_t<storage::IDataStorage> m_storage;
};

} // namespace webnetstat
