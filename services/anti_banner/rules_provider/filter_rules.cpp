/*
 * Hands out the snapshot in force as a shared pointer, so a caller's rules outlast a commit made
 * meanwhile.
 */
#include "services/anti_banner/rules_provider/filter_rules.h"

#include "internal/oxa/exception.h"

namespace wz::anti_banner {

std::shared_ptr<const rule_processing::FilterLists> CurrentRules(const FilterRules& rules)
{
    auto current = rules.Current();
    oxa::Check(current != nullptr);
    return current;
}

} // namespace wz::anti_banner
