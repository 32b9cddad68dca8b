#include "internal/helpers/storage/scoped_data_storage_subscriber.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

namespace wz {

ScopedDataStorageSubscriber::ScopedDataStorageSubscriber(oxa::IServiceLocator* locator,
                                                         const oxa::string16_t& storagePath,
                                                         storage::IDataStorageEvents* sink)
{
    oxa::Check(locator != nullptr);
    oxa::Check(sink != nullptr);
    m_tracer = oxa::GetTracer(locator);
    m_storagePath = storagePath;

    oxa::Object<DataStorageEventsProxy, oxa::SimpleObjectFactory>* proxy = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<DataStorageEventsProxy>(locator, &proxy, locator));
    m_proxy = oxa::objptr_t<DataStorageEventsProxy>::Adopt(proxy);
    m_subscription = oxa::GetInterface<storage::IDataStorageSubscription>(locator);

    m_proxy->SetTarget(sink);
    const oxa::result_t subscribed = m_subscription->Subscribe(m_storagePath, m_proxy.Get());
    if (oxa::Failed(subscribed)) {
        // The host may keep the proxy even though it refused it; it must find no target there.
        m_proxy->SetTarget(nullptr);
        throw oxa::CheckResultFailedException(subscribed);
    }
}

ScopedDataStorageSubscriber::~ScopedDataStorageSubscriber()
{
    const oxa::result_t unsubscribed = m_subscription->Unsubscribe(m_storagePath, m_proxy.Get());
    if (oxa::Failed(unsubscribed)) {
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Error,
                           "wz::ScopedDataStorageSubscriber::~ScopedDataStorageSubscriber",
                           " m_subscription->Unsubscribe failed, res = ", unsubscribed);
    }
    m_proxy->SetTarget(nullptr);
}

} // namespace wz
