/*
 * Makes category views from a stored list of IDs. Construct replaces the list as a whole, and
 * CreateCategoryView takes the current one, builds a localizer for the requested culture, has the
 * names looked up and wraps the new tree in a view. The two calls share only the locked pointer to
 * the list.
 */
#include "facade_desktop/categorization/wcc_view/category_view_factory.h"

#include "facade_desktop/categorization/wcc_view/category_tree_factory.h"
#include "facade_desktop/categorization/wcc_view/category_view.h"
#include "internal/helpers/localization/localization_param_resolver_dummy.h"
#include "internal/helpers/localization/localized_texts.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"

#include <string_view>
#include <utility>

namespace wz::categorization::wcc_view {
namespace {

constexpr std::u16string_view CategoryScope = u"wz_categorization_wcc";

} // namespace

// The list starts as an empty vector, not a null pointer, so CreateCategoryView may dereference it
// before any Construct and then makes a view without categories.
CategoryViewFactory::CategoryViewFactory(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_resolver(oxa::CreateObject<localization_manager::IParamResolver, wz::helpers::LocalizationParamResolverDummy>(
          locator)),
      m_categoryIds(std::make_shared<const std::vector<std::uint32_t>>())
{}

oxa::result_t CategoryViewFactory::CreateCategoryView(localization_manager::ILocalizationManager* manager,
                                                      const wz::helpers::ProcessCulture& culture,
                                                      ICategoryView** view) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(manager != nullptr);
        oxa::Check(view != nullptr && *view == nullptr);
        // Copies the pointer, not the IDs. The copy keeps this list alive if Construct swaps in
        // another meanwhile, and the localizer is called without the lock.
        const CategoryIds ids = *m_categoryIds.Lock();
        const auto localizer =
            wz::helpers::CreateLocalizer(*manager, oxa::string16_t(CategoryScope), culture, m_resolver.Get());
        internal::CategoryTree tree = internal::BuildCategoryTree(*localizer, *ids);
        *view = oxa::CreateObject<ICategoryView, CategoryView>(Locator(), Locator(), std::move(tree)).Detach();
    });
}

oxa::result_t CategoryViewFactory::Construct(const oxa::types::vector_t<std::uint32_t>& categoryIds) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // The new vector is filled before the lock is taken, so an exception while copying leaves
        // the old list in use.
        auto ids = std::make_shared<const std::vector<std::uint32_t>>(categoryIds.begin(), categoryIds.end());
        *m_categoryIds.Lock() = std::move(ids);
    });
}

} // namespace wz::categorization::wcc_view
