// How the engines' answers become the core's verdict: the categorization engine's reason codes and
// the finance engine's site kinds go through fixed tables, and so do the core's content kinds on
// their way to the engine. A code outside its table throws oxa::RuntimeError "Invalid argument".
// Plain functions of values; any thread.
#pragma once

#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/finance_url_categorizer_engine.h"
#include "wz/categorization/web_content_categorizer_engine.h"

#include <cstdint>

namespace wz::categorization::web_content_categorizer {

// The web categories of the finance engine's site kinds.
inline constexpr std::uint32_t PaymentSystemCategory = 16;
inline constexpr std::uint32_t BankCategory = 17;
inline constexpr std::uint32_t ShopCategory = 20;

// Copies the white-list flag and appends the engine's possible entries, then its conclusive ones,
// behind those that `verdict` holds. On a throw the entries appended so far stay.
void AppendEngineVerdict(const web_content_categorizer_engine::Verdict& engine,
                         services::categorization::web::Verdict& verdict);
// A financial site adds the conclusive entry {its category, UrlDatabase}; any other changes nothing.
void AddFinanceCategory(const finance_url_categorizer_engine::UrlInfo& info,
                        services::categorization::web::Verdict& verdict);
// The content code 1 to 4 unchanged, and the flag.
web_content_categorizer_engine::ContentDescriptor
ToEngineDescriptor(const services::categorization::web::ContentKind& kind);

} // namespace wz::categorization::web_content_categorizer
