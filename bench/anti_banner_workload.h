// The anti-banner rule engine on the recorded workload of the shared data folder: both filter
// lists (all their lines, or every tenth, to show how the cost grows with the rules), loaded as
// the rules provider loads them, and every recorded request checked with its page and the kind
// its Content-Type gives, with tracing off. The same-site test asks the public-suffix service over
// the host's list.
//
// The host brings URLs to lower case before the module sees them; the recorded requests keep the
// case they were seen in, so the fixture lowers their ASCII letters once when it reads them, and
// that is no part of a check.
//
// The fixture reads the files when it is made and owns what it loaded. Checks may run on any
// number of threads at once; loads on one.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "services/anti_banner/rules_provider/parsing/filter_lists_loader.h"
#include "wz/anti_banner/url_analyzer.h"

#include <cstddef>
#include <memory>
#include <string>

namespace wz::bench {

class AntiBannerWorkload
{
public:
    // Every `lineStep`-th line of each list (1: all), loaded with `normalizer`, or with the host's
    // own when it is null; the normalizer outlives the fixture.
    explicit AntiBannerWorkload(std::size_t lineStep, app_core::IUrlTextNormalizer* normalizer = nullptr);
    AntiBannerWorkload(const AntiBannerWorkload&) = delete;
    AntiBannerWorkload& operator=(const AntiBannerWorkload&) = delete;
    ~AntiBannerWorkload();

    // Empty when the files were read and the lists loaded; otherwise what went wrong.
    const std::string& Failure() const noexcept;

    std::size_t Requests() const noexcept;
    // The measured operation: the verdict on request `index` (below Requests()).
    anti_banner::UrlVerdict Check(std::size_t index) const;

    // The lists loaded again, as the fixture loaded them.
    anti_banner::rule_processing::FilterLists Load() const;
    // Heap bytes that the fixture's lists keep, mapped blocks included, as the C library counted
    // them around their load (after a first load, so that what the host keeps of its own does not
    // count).
    std::size_t RetainedBytes() const noexcept;
    // URL rules and element-hiding lines the lists hold, as read.
    std::size_t Lines() const noexcept;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

} // namespace wz::bench
