// The category view factory, the component behind class 0xDA8D8030
// (wz/categorization/wcc_view/category_view.h). Each view it makes is a new tree of the category
// IDs of the latest Construct, named in the culture asked for through the caller's localization
// manager; nothing is kept between views. Construct may come on any thread while views are made:
// a view is built from one list, never a mixture of two.
#pragma once

#include "internal/helpers/locked_object/locked_object.h"
#include "internal/oxa/object_base.h"
#include "localization_manager/localization_manager.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/categorization/wcc_view/category_view.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace wz::categorization::wcc_view {

class CategoryViewFactory : public ICategoryViewFactory,
                            public IConstruct,
                            public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                            oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ICategoryViewFactory, IConstruct>;

    explicit CategoryViewFactory(oxa::IServiceLocator* locator);

    // A null `manager` is a failed precondition, as is a null or filled `view`. A name that the
    // scope "wz_categorization_wcc" lacks fails the call with the localizer's code.
    oxa::result_t CreateCategoryView(localization_manager::ILocalizationManager* manager,
                                     const wz::helpers::ProcessCulture& culture,
                                     ICategoryView** view) noexcept override;

    oxa::result_t Construct(const oxa::types::vector_t<std::uint32_t>& categoryIds) noexcept override;

private:
    using CategoryIds = std::shared_ptr<const std::vector<std::uint32_t>>;

    const oxa::objptr_t<localization_manager::IParamResolver> m_resolver;
    // Empty until Construct.
    wz::helpers::LockedObject<CategoryIds> m_categoryIds;
};

} // namespace wz::categorization::wcc_view
