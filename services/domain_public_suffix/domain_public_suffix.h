// The component behind class 0xF390DA07: public suffixes and primary domains from the lists
// "dps????.txt" at the root of the storage that the host hands over. Every list line is a name:
// "!" marks an exception, "*." a wildcard, anything else (an empty line too) a rule; each is
// stored in the form that the host's domain converter (IUrlTextNormalizer, mode 0) gives it, so
// lookups compare the converter's ASCII names.
//
// Queries come from any thread; each takes the lock only to copy the snapshot in force, and
// before the first SetStorage it answers as with empty lists. SetStorage fills the snapshot in
// force under that lock, so queries wait for it, and a failed one leaves what it read so far.
// VerifyUpdate builds a new snapshot aside, which CommitUpdate puts in force and RollbackUpdate
// forgets; a failed VerifyUpdate leaves nothing to commit, and a commit with nothing pending keeps
// the snapshot in force. The host makes the four storage calls one after another.
#pragma once

#include "app_core/service_manager/storage_update.h"
#include "app_core/url_text_normalizer.h"
#include "internal/helpers/storage/storage_snapshot.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "services/domain_public_suffix/domain_public_suffix_storage.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"

namespace wz {

class DomainPublicSuffix : public IPrimaryDomainGetter,
                           public IDomainPublicSuffix,
                           public app_core::service_manager::IStorageObjectState,
                           public app_core::service_manager::IStorageUpdateDelegate,
                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                           oxa::NonCopyable
{
public:
    using Interfaces =
        oxa::InterfaceList<IPrimaryDomainGetter, IDomainPublicSuffix, app_core::service_manager::IStorageObjectState,
                           app_core::service_manager::IStorageUpdateDelegate>;

    // A locator without the domain converter throws oxa::GetInterfaceException.
    explicit DomainPublicSuffix(oxa::IServiceLocator* locator);

    oxa::result_t GetPrimaryDomain(const oxa::string16_t& url, oxa::string16_t* primaryDomain) noexcept override;
    oxa::result_t IsPublicSuffix(const oxa::string8_t& domain, bool* isPublicSuffix) noexcept override;
    oxa::result_t SetStorage(storage::IDataStorage* storage) noexcept override;
    oxa::result_t VerifyUpdate(storage::IDataStorage* storage) noexcept override;
    oxa::result_t CommitUpdate() noexcept override;
    oxa::result_t RollbackUpdate() noexcept override;

private:
    oxa::objptr_t<app_core::IUrlTextNormalizer> m_converter;
    helpers::StorageSnapshot<DomainPublicSuffixStorage> m_lists;
};

} // namespace wz
