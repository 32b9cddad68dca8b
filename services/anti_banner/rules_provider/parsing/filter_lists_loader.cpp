/*
 * Runs the filter-list files through one parser, so that their rules gather in a single pair of
 * storages, and returns the pair read-only.
 */
#include "services/anti_banner/rules_provider/parsing/filter_lists_loader.h"

#include "services/anti_banner/rules_provider/parsing/filter_rule_parser.h"

#include <memory>

namespace wz::anti_banner::rule_processing {

FilterLists LoadFilterLists(const helpers::StorageFiles& files, oxa::ITracer* tracer,
                            app_core::IUrlTextNormalizer& normalizer)
{
    auto urlRules = std::make_shared<UrlRuleStorage>();
    auto cssRules = std::make_shared<CssRuleStorage>();
    UrlRuleStorageWriter writer(urlRules);
    FilterRuleParser parser(tracer, normalizer, writer, cssRules);
    bool accepted = false;
    for (const auto& file : files) {
        // Comments and headers count as accepted, so a list of nothing else yields empty storages,
        // not null ones.
        if (ParseFilterStream(parser, tracer, file.Get())) {
            accepted = true;
        }
    }
    if (!accepted) {
        return {};
    }
    // Sealing waits until the last file has added its rules.
    writer.Seal();
    return {std::move(urlRules), std::move(cssRules)};
}

} // namespace wz::anti_banner::rule_processing
