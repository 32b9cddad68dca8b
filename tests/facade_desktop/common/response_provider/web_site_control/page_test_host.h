// The host of the category pages' tests: the stand-in host's core services, environment and
// localization manager, a category view that names categories from a table, and pages made as
// the response provider makes them, through MakePageProvider. Shared by the tests of every page
// that names categories.
#pragma once

#include "app_core/environment.h"
#include "facade_desktop/common/response_provider/frame/page_provider.h"
#include "host/core_services.h"
#include "host/environment.h"
#include "host/host_object.h"
#include "host/localization.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "localization_manager/localization_manager.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "wz/categorization/wcc_view/category_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace wz::tests {

inline constexpr const char16_t* PageScope = u"wz_page";
inline constexpr std::uint32_t English = 8;
inline constexpr std::uint32_t Arabic = 10;

// A category tree flattened to what the pages ask: a name for each ID. Unknown IDs are 0x8000004C.
class FakeCategoryView final : public host::HostObject<categorization::wcc_view::ICategoryView>
{
public:
    explicit FakeCategoryView(std::map<std::uint32_t, std::u16string> names) : m_names(std::move(names))
    {}

    oxa::result_t GetCategories(oxa::types::vector_t<std::uint32_t>& /*ids*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetSubtreeNames(oxa::types::vector_t<oxa::string16_t>& /*keys*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetCategory(const std::uint32_t& /*id*/,
                              categorization::wcc_view::NamedCategory& /*entry*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetSubtreeTexts(const oxa::string16_t& /*key*/,
                                  categorization::wcc_view::NodeTexts& /*texts*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetSubtree(const oxa::string16_t& /*key*/,
                             categorization::wcc_view::ICategoryView** /*view*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t FindCategory(const std::uint32_t& id,
                               categorization::wcc_view::NamedCategory& entry) noexcept override
    {
        const auto found = m_names.find(id);
        if (found == m_names.end()) {
            return oxa::result::NotFound;
        }
        entry.id = id;
        entry.name = oxa::string16_t(std::u16string_view(found->second));
        return oxa::result::Ok;
    }
    oxa::result_t FindCategoryPath(const std::uint32_t& /*id*/,
                                   categorization::wcc_view::CategoryPath& /*path*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

private:
    const std::map<std::uint32_t, std::u16string> m_names;
};

// Category IDs of the view, and their names in English.
inline constexpr std::uint32_t News = 10;
inline constexpr std::uint32_t Games = 20;
inline constexpr std::uint32_t Gambling = 5;
inline constexpr std::uint32_t Weapons = 7;
inline constexpr std::uint32_t UnknownCategory = 99;

using Texts = std::map<std::u16string, std::u16string>;

// Every text a category page may ask, in the form "[Key]", and the product name.
inline Texts AllTexts()
{
    Texts texts;
    for (const char16_t* key : {u"Action",
                                u"DetailsTitle",
                                u"UrlSectionTitle",
                                u"Reason",
                                u"BlockedByParentalControl",
                                u"BackControlText",
                                u"FalsePositiveWarn",
                                u"MessageGeneratedTimestamp",
                                u"WSCCategoryReasonNoReason",
                                u"WSCCategoryReasonDatabase",
                                u"WSCCategoryReasonHeuristic",
                                u"WSCCategoryReasonCloud",
                                u"WSCVerdictReasonNoReason",
                                u"WSCVerdictReasonWhiteList",
                                u"WSCVerdictReasonExclusiveWhiteList",
                                u"WSCVerdictReasonBlackList",
                                u"TqzrHeader",
                                u"TqzrDescription",
                                u"TqzrLinkLabel",
                                u"BlockedByWebAV",
                                u"SourceCloud",
                                u"Leave"}) {
        std::u16string text(u"[");
        text.append(key).push_back(u']');
        texts[key] = std::move(text);
    }
    texts[u"ProductName_Home_Full"] = u"Wz Home Security";
    return texts;
}

class PageHost
{
public:
    PageHost()
    {
        core.locator.Publish<app_core::IEnvironment>(environment.Get());
    }

    // The localizer of the page's scope with `texts` as the English ones.
    oxa::objptr_t<localization_manager::ILocalizer> Localizer(Texts texts, std::uint32_t culture = English) const
    {
        host::LocalizationTable table;
        auto& cultures = table[PageScope];
        cultures[English] = std::move(texts);
        const auto manager = host::CreateLocalizationManager(std::move(table));
        wz::helpers::ProcessCulture processCulture;
        processCulture.culture = culture;
        oxa::objptr_t<localization_manager::ILocalizer> localizer;
        EXPECT_EQ(manager->GetLocalizer(PageScope, processCulture, nullptr, localizer.Receive()), oxa::result::Ok);
        return localizer;
    }

    // A page provider I of the class Page over `templateText`, as the response provider makes one.
    template <class I, class Page>
    oxa::objptr_t<I> MakePage(std::string_view templateText, Texts texts = AllTexts())
    {
        wz::response_provider::PageInputs inputs;
        inputs.templateText = oxa::string8_t(templateText);
        inputs.localizer = Localizer(std::move(texts));
        inputs.categoryView = oxa::objptr_t<categorization::wcc_view::ICategoryView>(&view);
        return wz::response_provider::MakePageProvider<I, Page>(&core.locator, std::move(inputs));
    }

    std::vector<host::TraceRecord> RecordsAt(std::uint32_t level) const
    {
        std::vector<host::TraceRecord> records;
        for (const auto& record : core.tracer.Records()) {
            if (record.level == level) {
                records.push_back(record);
            }
        }
        return records;
    }

    // Published in the locator, so made before it.
    FakeCategoryView view{{{News, u"News"}, {Games, u"Games"}, {Gambling, u"Gambling"}, {Weapons, u"Weapons"}}};
    oxa::objptr_t<app_core::IEnvironment> environment = host::CreateEnvironment({{u"ProductType", u"Home"}});
    host::CoreServices core;
};

// Checks that the pages of a test leave no module object and no host block behind.
class PageTest : public ::testing::Test
{
protected:
    ~PageTest() override
    {
        EXPECT_EQ(m_host.view.References(), 0);
        EXPECT_EQ(m_host.core.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
    }

    PageHost m_host;
    // The host's own objects are counted too, so the count is taken once they are made.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
};

// The product names and the fixed texts of the category pages, as the once-per-provider step
// fills them. Strings made at run time: GCC 12 at -O1 misreads bounds when it sees a constant's
// length through std::string's operator+.
inline const std::string& PreparedPlaceholders()
{
    static const std::string Text =
        "$PRODUCT|$PRODNAME1|$PRODNAME2|$Action|$DetailsTitle|$UrlSectionTitle|$Reason|$BlockedByParentalControl|"
        "$BackControlText";
    return Text;
}

inline const std::string& PreparedTexts()
{
    static const std::string Text = "Wz Home Security|Wz|Home Security|[Action]|[DetailsTitle]|"
                                    "[UrlSectionTitle]|[Reason]|[BlockedByParentalControl]|"
                                    "[BackControlText]";
    return Text;
}

} // namespace wz::tests
