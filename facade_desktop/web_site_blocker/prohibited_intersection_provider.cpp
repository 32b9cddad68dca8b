#include "facade_desktop/web_site_blocker/prohibited_intersection_provider.h"

#include "internal/oxa/exception.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace wz::web_site_blocker::detail {
namespace {

CategoryIds Sorted(CategoryIds ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

ProhibitedIntersectionProvider::ProhibitedIntersectionProvider(CategoryIds prohibited)
    : m_prohibited(Sorted(std::move(prohibited)))
{}

oxa::result_t ProhibitedIntersectionProvider::GetIntersection(const CategoryIds& ids, CategoryIds& found) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const CategoryIds sorted = Sorted(ids);
        CategoryIds intersection;
        std::set_intersection(m_prohibited.begin(), m_prohibited.end(), sorted.begin(), sorted.end(),
                              std::back_inserter(intersection));
        found = std::move(intersection);
    });
}

oxa::objptr_t<IProhibitedIntersectionProvider> CreateProhibitedIntersectionProvider(oxa::IServiceLocator* locator,
                                                                                    CategoryIds prohibited)
{
    oxa::Object<ProhibitedIntersectionProvider, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<ProhibitedIntersectionProvider>(locator, &created, std::move(prohibited)));
    return oxa::objptr_t<IProhibitedIntersectionProvider>::Adopt(created);
}

} // namespace wz::web_site_blocker::detail
