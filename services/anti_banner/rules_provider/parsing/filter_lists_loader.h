// Turns the filter-list files of a storage into a fresh pair of rule storages. Rejected lines are
// traced at level 500 (warning) with their line number and skipped. One thread per load; the new
// storages are the caller's alone until it publishes them.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "internal/helpers/storage/data_storage_helper.h"
#include "oxa/tracer.h"
#include "services/anti_banner/rules_provider/rules/css_rule_storage.h"
#include "services/anti_banner/rules_provider/rules/url_rule_storage.h"

#include <memory>

namespace wz::anti_banner::rule_processing {

struct FilterLists
{
    std::shared_ptr<const UrlRuleStorage> urlRules;
    std::shared_ptr<const CssRuleStorage> cssRules;
};

// The rules of `files`, or nothing (both null) when no line of any file was accepted. Errors of
// the line reader propagate as exceptions.
FilterLists LoadFilterLists(const helpers::StorageFiles& files, oxa::ITracer* tracer,
                            app_core::IUrlTextNormalizer& normalizer);

} // namespace wz::anti_banner::rule_processing
