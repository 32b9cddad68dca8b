// Anti-banner on the recorded workload of the shared data folder, as a client of the module meets
// it: the rules provider factory loads both filter lists (all their lines, or every tenth, to show
// how the cost grows with the rules) from a storage, as the host hands them over, and the measured
// operation is the verdict of one of its URL analyzers, made with the partner list on, on each
// recorded request, with its page as the referer and the content type that the module takes from
// the request's Content-Type, tracing off. The partner list is the module's own component, filled
// from the host's sample storage as the host fills it; the same-site test asks the public-suffix
// service over the host's list.
//
// The host brings URLs to lower case before the module sees them; the recorded requests keep the
// case they were seen in, so the fixture lowers their ASCII letters once when it reads them, and
// that is no part of an analysis.
//
// The fixture reads the files when it is made and owns the components. Analyses may run on any
// number of threads at once; loads on one.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "oxa/result.h"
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

    // Empty when the files were read, the lists loaded and the partner list is in force;
    // otherwise what went wrong.
    const std::string& Failure() const noexcept;

    std::size_t Requests() const noexcept;
    // The measured operation: the analyzer's verdict on request `index` (below Requests()).
    // Throws oxa::CheckResultFailedException when the analyzer fails.
    anti_banner::UrlVerdict Analyze(std::size_t index) const;

    // The factory's load of the same lines from the same storage, which puts them in force in
    // place of the lists it held; its result code.
    oxa::result_t Load();
    // Heap bytes that the factory keeps of a load, mapped blocks included, as the C library
    // counted them around its first (after a load into another factory, let go, so that what the
    // host keeps of its own does not count).
    std::size_t RetainedBytes() const noexcept;
    // URL rules and element-hiding lines the lists hold, as read.
    std::size_t Lines() const noexcept;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

} // namespace wz::bench
