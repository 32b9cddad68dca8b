// One URL lookup of the categorizer facade as a host component makes it: a URL categorizer of the
// local engine and the cloud cache (mask 5) asks for the categories of http://pay.example.com/,
// which the host's categorization engine lists as {7, URL database}, its finance engine as a
// payment system (category 16) and its cloud as [7, 3]. The stand-in host runs the built module,
// loaded from its file, over the sample data folder with tracing off; the facade is a second one of
// the module's, made by class ID and constructed with a category filter of a given number of IDs:
// the three that the URL has, and filler IDs that no source gives. The set-up asks the cloud for
// the URL once through a cloud categorizer (mask 2) of that facade, so that the host's cloud cache
// keeps the answer; from then on a lookup asks the cloud nothing.
//
// The fixture owns the module, the host and the module's objects, and lets them go in the
// reverse order. One thread uses it.
#pragma once

#include "oxa/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace wz::bench {

// The sizes of the category filter that the case is measured at.
constexpr std::int64_t CategoryFilterSmall = 10;
constexpr std::int64_t CategoryFilterLarge = 10'000;

class CategorizationLookup
{
public:
    // `filterSize` is at least the number of the URL's categories (3).
    explicit CategorizationLookup(std::size_t filterSize);
    CategorizationLookup(const CategorizationLookup&) = delete;
    CategorizationLookup& operator=(const CategorizationLookup&) = delete;
    ~CategorizationLookup();

    // Empty when the set-up went as planned: the cloud was asked once, and then a lookup gave 0
    // with the merged verdict of the engines and the cloud cache, without asking the cloud;
    // otherwise what went wrong.
    const std::string& Failure() const noexcept;

    // The measured operation: one GetVerdict of the URL; its result code. Only for a fixture
    // without a failure.
    oxa::result_t Lookup();
    // Whether the last lookup's verdict is the merged one: {3, cloud}, {7, URL database},
    // {7, cloud}, {16, URL database}, present, with nothing else.
    bool VerdictIsExpected() const;

    // The IDs in the facade's category filter.
    std::size_t FilterSize() const noexcept;
    // Requests to the host's allocator so far.
    std::uint32_t HostAllocations() const;
    // Lookups of the cloud itself so far, the cache's left out.
    std::size_t CloudLookups() const;

private:
    struct Host;
    std::unique_ptr<Host> m_host;
};

} // namespace wz::bench
