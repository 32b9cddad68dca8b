// Public suffixes and primary domains from the public-suffix lists of the host's storage
// ("dps????.txt"). The host creates the service (class 0xF390DA07) through the module's class
// table, hands it its storage through the storage interfaces of app_core/service_manager and
// publishes both interfaces. Queries come from any thread, also while a list is replaced.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

namespace wz {

inline constexpr oxa::clsid_t DomainPublicSuffixClassId = 0xF390DA07;

struct IPrimaryDomainGetter : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x1ECCEE96;

    // Slot 3: the name that the owner of the host of `url` (a URL or a bare host) registered: its
    // public suffix and one label more, in the letters of `url`. A host that is a public suffix
    // itself, or has no dot, gives itself.
    virtual oxa::result_t GetPrimaryDomain(const oxa::string16_t& url, oxa::string16_t* primaryDomain) noexcept = 0;
};

struct IDomainPublicSuffix : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x65A652DE;

    // Slot 3: whether `domain` is a public suffix. The text is compared as given: letters and
    // internationalized names must already be in the lists' ASCII form.
    virtual oxa::result_t IsPublicSuffix(const oxa::string8_t& domain, bool* isPublicSuffix) noexcept = 0;
};

} // namespace wz
