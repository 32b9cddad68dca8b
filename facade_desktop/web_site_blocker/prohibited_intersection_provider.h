// The prohibited web categories of the web site blocker, and what of a URL's categories they
// hold. Immutable once made; any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::web_site_blocker::detail {

using CategoryIds = oxa::types::vector_t<std::uint32_t>;

struct IProhibitedIntersectionProvider : oxa::IObject
{
    // Slot 3: `found` becomes the prohibited IDs among `ids`, ascending; an ID comes as often as
    // it stands in the list, of `ids` and the prohibited ones, where it stands less often.
    virtual oxa::result_t GetIntersection(const CategoryIds& ids, CategoryIds& found) noexcept = 0;
};

class ProhibitedIntersectionProvider : public IProhibitedIntersectionProvider,
                                       public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IProhibitedIntersectionProvider>;

    explicit ProhibitedIntersectionProvider(CategoryIds prohibited);

    oxa::result_t GetIntersection(const CategoryIds& ids, CategoryIds& found) noexcept override;

private:
    // Sorted ascending.
    const CategoryIds m_prohibited;
};

// A new provider over `prohibited`; a failure throws CheckResultFailedException.
oxa::objptr_t<IProhibitedIntersectionProvider> CreateProhibitedIntersectionProvider(oxa::IServiceLocator* locator,
                                                                                    CategoryIds prohibited);

} // namespace wz::web_site_blocker::detail
