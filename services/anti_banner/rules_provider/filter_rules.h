// The filter-list rules in force, shared by the factory and every analyzer and selector provider
// it handed out, so that a commit is seen by every next call and the rules outlive the factory
// while a client holds its objects. The URL and the element-hiding rules of one load are in force
// together.
#pragma once

#include "internal/helpers/storage/storage_snapshot.h"
#include "services/anti_banner/rules_provider/parsing/filter_lists_loader.h"

#include <memory>

namespace wz::anti_banner {

using FilterRules = helpers::StorageSnapshot<rule_processing::FilterLists>;

// The rules in force; before the first successful load there are none, and every query that needs
// them throws oxa::CheckFailedException.
std::shared_ptr<const rule_processing::FilterLists> CurrentRules(const FilterRules& rules);

} // namespace wz::anti_banner
