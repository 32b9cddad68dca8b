/*
 * Turns the engines' answers into entries of one core verdict, and the core's content kind into
 * the engine's descriptor. The two functions that fill a verdict write into one that the caller
 * owns and may have filled before, so entries add up in call order. The codes go through constant
 * tables, each a function-local static that is built on first use, once even when threads arrive
 * together.
 */
#include "facade_desktop/categorization/web_content_categorizer/verdict_translation.h"

#include "internal/helpers/enum_tools/enum_converter.h"
#include "oxa/vector.h"

namespace wz::categorization::web_content_categorizer {
namespace {

namespace web = services::categorization::web;
namespace engine = web_content_categorizer_engine;

using finance_url_categorizer_engine::SiteKind;
using web::ConclusiveCategoryReason;
using web::ContentCode;
using web::PossibleCategoryReason;

// The tables compare codes as signed 32-bit values, an 8-bit code sign-extended.
template <class Out>
using CodeTable = helpers::EnumConverter<std::int32_t, Out>;

// The two reason tables number things differently: engine code 1 is Heuristic here but UrlDatabase
// among the conclusive reasons, where Heuristic is 2. Each list must go through its own table.
const CodeTable<PossibleCategoryReason>& PossibleReasons()
{
    static const CodeTable<PossibleCategoryReason> Table{
        {0, PossibleCategoryReason::NoReason},
        {1, PossibleCategoryReason::Heuristic},
    };
    return Table;
}

const CodeTable<ConclusiveCategoryReason>& ConclusiveReasons()
{
    static const CodeTable<ConclusiveCategoryReason> Table{
        {0, ConclusiveCategoryReason::NoReason},
        {1, ConclusiveCategoryReason::UrlDatabase},
        {2, ConclusiveCategoryReason::Heuristic},
    };
    return Table;
}

const CodeTable<ContentCode>& ContentCodes()
{
    static const CodeTable<ContentCode> Table{
        {1, ContentCode::Html},
        {2, ContentCode::Text},
        {3, ContentCode::Script},
        {4, ContentCode::Other},
    };
    return Table;
}

// A site that is not financial never reaches the table.
const CodeTable<std::uint32_t>& FinanceCategories()
{
    static const CodeTable<std::uint32_t> Table{
        {static_cast<std::int32_t>(SiteKind::Bank), BankCategory},
        {static_cast<std::int32_t>(SiteKind::PaymentSystem), PaymentSystemCategory},
        {static_cast<std::int32_t>(SiteKind::Shop), ShopCategory},
    };
    return Table;
}

// Reasons are converted one entry at a time: a possible list with reasons 1 and 2 appends its
// first entry and throws at the second.
template <class Reason>
void AppendEntries(const oxa::types::vector_t<engine::CategoryEntry>& from, const CodeTable<Reason>& reasons,
                   oxa::types::vector_t<web::CategoryEntry>& to)
{
    to.reserve(to.size() + from.size());
    for (const engine::CategoryEntry& entry : from) {
        to.push_back({entry.category, static_cast<std::int8_t>(reasons.Convert(entry.reason))});
    }
}

} // namespace

void AppendEngineVerdict(const engine::Verdict& engine, web::Verdict& verdict)
{
    // Assigned, not combined: a second engine verdict replaces the flag of the first, while its
    // entries join the lists.
    verdict.whitelisted = engine.whitelisted;
    AppendEntries(engine.possibleCategories, PossibleReasons(), verdict.possibleCategories);
    AppendEntries(engine.conclusiveCategories, ConclusiveReasons(), verdict.conclusiveCategories);
}

void AddFinanceCategory(const finance_url_categorizer_engine::UrlInfo& info, web::Verdict& verdict)
{
    // NotFinancial has no row in the table, so without this return an ordinary site would throw.
    if (info.kind == SiteKind::NotFinancial) {
        return;
    }
    const std::uint32_t category = FinanceCategories().Convert(static_cast<std::int32_t>(info.kind));
    verdict.conclusiveCategories.push_back({category, static_cast<std::int8_t>(ConclusiveCategoryReason::UrlDatabase)});
}

engine::ContentDescriptor ToEngineDescriptor(const web::ContentKind& kind)
{
    return {ContentCodes().Convert(static_cast<std::int32_t>(kind.code)), kind.isDocument};
}

} // namespace wz::categorization::web_content_categorizer
