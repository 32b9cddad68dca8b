// The component behind class 0x914ADACF: the partner sites from the lists "jx????.txt" at the root
// of the storage that the host hands over. Each line is an entry: a host, or a host, "/" and a path
// prefix, stored in the form that the host's URL text normalizer (mode 0) gives it; a line that
// begins with "#" is a hidden partner, which counts for IsPartnerSite but is not among the sites
// that GetPartnerSites shows. A line that does not normalize, or lists without an ordinary entry,
// make the load fail.
//
// A URL is on a partner site when its host, or one of its parent domains, with the URL's path,
// is an entry or lies below one at a "/". Comparisons are byte for byte: the caller normalizes
// the URL as the entries are. The module's own callers that have parsed the URL ask through
// IPartnerPageCheck, which copies and parses nothing again.
//
// Queries come from any thread; each takes the lock only to copy the snapshot in force, and
// before the first list it answers that no site is a partner. SetStorage and VerifyUpdate read a
// new snapshot aside: SetStorage puts it in force only when it loaded, so a failed one keeps the
// lists in force; CommitUpdate puts a verified one in force, and with nothing pending (after a
// failed or a rolled-back VerifyUpdate) it keeps the lists in force. The host makes the four
// storage calls one after another.
#pragma once

#include "app_core/service_manager/storage_update.h"
#include "app_core/url_text_normalizer.h"
#include "internal/helpers/storage/storage_snapshot.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "services/anti_banner/partner_information/partner_page_check.h"
#include "services/anti_banner/partner_information/partner_site_list.h"
#include "wz/anti_banner/partner_information.h"

#include <string_view>

namespace wz::anti_banner {

class PartnerInformation : public IPartnerInformation,
                           public IPartnerPageCheck,
                           public app_core::service_manager::IStorageObjectState,
                           public app_core::service_manager::IStorageUpdateDelegate,
                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                           oxa::NonCopyable
{
public:
    using Interfaces =
        oxa::InterfaceList<IPartnerInformation, IPartnerPageCheck, app_core::service_manager::IStorageObjectState,
                           app_core::service_manager::IStorageUpdateDelegate>;

    // One snapshot of the lists, both sorted.
    struct PartnerInformationStorage
    {
        PartnerSiteList partners;
        PartnerSiteList hiddenPartners;
    };

    // A locator without the URL text normalizer throws oxa::GetInterfaceException.
    explicit PartnerInformation(oxa::IServiceLocator* locator);

    oxa::result_t GetPartnerSites(oxa::types::vector_t<oxa::string16_t>* sites) noexcept override;
    oxa::result_t IsPartnerSite(const oxa::string8_t& url, bool* isPartner) noexcept override;
    oxa::result_t IsPartnerPage(std::string_view url, const oxa::network::UrlComponents<char>& parts,
                                bool* isPartner) noexcept override;
    oxa::result_t SetStorage(storage::IDataStorage* storage) noexcept override;
    oxa::result_t VerifyUpdate(storage::IDataStorage* storage) noexcept override;
    oxa::result_t CommitUpdate() noexcept override;
    oxa::result_t RollbackUpdate() noexcept override;

private:
    // The answer of both tests, traced.
    bool Answer(std::string_view url, const oxa::network::UrlComponents<char>& parts) const;

    oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
    helpers::StorageSnapshot<PartnerInformationStorage> m_lists;
};

} // namespace wz::anti_banner
