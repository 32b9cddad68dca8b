// The cloud's answers about URLs, one typed service per kind of question: reputation (a verdict
// and the threats behind a bad URL), wcc (web-content categories) and aggregated_info (both from
// one answer). The host creates each service's factory by class ID and publishes it under the
// factory's interface ID; features make analyzers from it that ask the cache, the cloud, or the
// cache first and then the cloud for what the cache did not know. Analyzers keep no state of
// their own: any thread may use one, several at once.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/url_reputation/async_request.h"

#include <cstdint>

namespace wz::url_reputation {

// Any other value uses neither side: every URL is answered at once with no information.
enum class AnalyzerMode : std::uint32_t
{
    CacheOnly = 0,
    CloudOnly = 1,
    CacheAndCloud = 2,
};

// A synchronous lookup with a time-out that expired first; the caller's answer is left alone.
inline constexpr oxa::result_t TimedOut = 1;

namespace detail {

// The four interfaces of one service, over its answer record.
template <class Response, oxa::iid_t FactoryIid, oxa::iid_t AnalyzerIid, oxa::iid_t AsyncAnalyzerIid,
          oxa::iid_t NotifierIid>
struct ServiceInterfaces
{
    // Implemented by the caller of an asynchronous analyzer; told the one end of each request.
    // It may be called before AnalyzeAsync has returned, and for different requests on different
    // threads.
    struct IResponseNotifier : oxa::IObject
    {
        static constexpr oxa::iid_t Iid = NotifierIid;

        virtual oxa::result_t OnResponseReceived(const Response& response) noexcept = 0;
        virtual oxa::result_t OnBatchResponseReceived(const oxa::types::vector_t<Response>& responses) noexcept = 0;
        virtual oxa::result_t OnRequestCancelled() noexcept = 0;
        virtual oxa::result_t OnRequestFailed(oxa::result_t code) noexcept = 0;
    };

    // Blocks the calling thread until the answer, a failure or the time-out.
    struct ICloudAnalyzer : oxa::IObject
    {
        static constexpr oxa::iid_t Iid = AnalyzerIid;

        // Slot 3: 0 with `response` replaced by the answer.
        virtual oxa::result_t Analyze(const oxa::string16_t& url, Response& response) noexcept = 0;
        // Slot 4: 0 with `responses` replaced by one answer per URL, in request order.
        virtual oxa::result_t AnalyzeBatch(const BatchRequest& request,
                                           oxa::types::vector_t<Response>& responses) noexcept = 0;
        // Slot 5: as slot 3, or TimedOut with `response` left as it was.
        virtual oxa::result_t AnalyzeWithTimeout(const oxa::string16_t& url, Response& response,
                                                 std::uint32_t timeoutMs) noexcept = 0;
        // Slot 6: as slot 4, or TimedOut with `responses` left as they were.
        virtual oxa::result_t AnalyzeBatchWithTimeout(const BatchRequest& request,
                                                      oxa::types::vector_t<Response>& responses,
                                                      std::uint32_t timeoutMs) noexcept = 0;
    };

    struct ICloudAnalyzerAsync : oxa::IObject
    {
        static constexpr oxa::iid_t Iid = AsyncAnalyzerIid;

        // Slot 3: starts a lookup of `url`; `request` receives it (one reference for the caller).
        virtual oxa::result_t AnalyzeAsync(const oxa::string16_t& url, IResponseNotifier* notifier,
                                           IAsyncRequest** request) noexcept = 0;
        // Slot 4: starts a lookup of the batch.
        virtual oxa::result_t AnalyzeBatchAsync(const BatchRequest& request, IResponseNotifier* notifier,
                                                IAsyncRequest** asyncRequest) noexcept = 0;
    };

    struct ICloudAnalyzerFactory : oxa::IObject
    {
        static constexpr oxa::iid_t Iid = FactoryIid;

        virtual oxa::result_t CreateAnalyzer(const AnalyzerMode& mode, ICloudAnalyzer** analyzer) noexcept = 0;
        virtual oxa::result_t CreateAsyncAnalyzer(const AnalyzerMode& mode,
                                                  ICloudAnalyzerAsync** analyzer) noexcept = 0;
    };
};

} // namespace detail

namespace reputation {

inline constexpr oxa::clsid_t CloudAnalyzerFactoryClassId = 0xA3BC0230;

enum class Verdict : std::uint32_t
{
    Undefined = 0,
    Unknown = 1,
    Good = 2,
    Bad = 3,
};

enum class ThreatType : std::uint32_t
{
    Malware = 1,
    Phishing = 2,
};

struct Response
{
    Verdict verdict = Verdict::Undefined;
    // At most one of each, Malware first.
    oxa::types::vector_t<ThreatType> threats;
    // True when the cache or the cloud had information about the URL.
    bool isValid = false;

    friend bool operator==(const Response&, const Response&) = default;
};

using Interfaces = detail::ServiceInterfaces<Response, 0xF3E716EC, 0xAF698964, 0x3CA4D437, 0x94F49DFD>;
using IResponseNotifier = Interfaces::IResponseNotifier;
using ICloudAnalyzer = Interfaces::ICloudAnalyzer;
using ICloudAnalyzerAsync = Interfaces::ICloudAnalyzerAsync;
using ICloudAnalyzerFactory = Interfaces::ICloudAnalyzerFactory;

} // namespace reputation

namespace wcc {

inline constexpr oxa::clsid_t CloudAnalyzerFactoryClassId = 0x93D29A32;

enum class Status : std::uint32_t
{
    Uncategorized = 1,
    Categorized = 2,
};

struct Response
{
    Status status = Status::Uncategorized;
    // In the order of the answer, duplicates kept.
    oxa::types::vector_t<std::uint32_t> categories;
    bool isValid = false;

    friend bool operator==(const Response&, const Response&) = default;
};

using Interfaces = detail::ServiceInterfaces<Response, 0x76711EE6, 0xFFCCFE2E, 0xBD07CE25, 0x2F3B2DED>;
using IResponseNotifier = Interfaces::IResponseNotifier;
using ICloudAnalyzer = Interfaces::ICloudAnalyzer;
using ICloudAnalyzerAsync = Interfaces::ICloudAnalyzerAsync;
using ICloudAnalyzerFactory = Interfaces::ICloudAnalyzerFactory;

} // namespace wcc

namespace aggregated_info {

inline constexpr oxa::clsid_t CloudAnalyzerFactoryClassId = 0xD7BD5BDA;

// Both parts come from one answer: their isValid flags are always equal.
struct Response
{
    reputation::Response reputation;
    wcc::Response wcc;

    friend bool operator==(const Response&, const Response&) = default;
};

using Interfaces = detail::ServiceInterfaces<Response, 0x68B58427, 0x9E42BBEE, 0x6F95E29D, 0x399AAEAB>;
using IResponseNotifier = Interfaces::IResponseNotifier;
using ICloudAnalyzer = Interfaces::ICloudAnalyzer;
using ICloudAnalyzerAsync = Interfaces::ICloudAnalyzerAsync;
using ICloudAnalyzerFactory = Interfaces::ICloudAnalyzerFactory;

} // namespace aggregated_info

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(reputation::Response) == 24);
static_assert(sizeof(wcc::Response) == 24);
static_assert(sizeof(aggregated_info::Response) == 48);
#endif

} // namespace wz::url_reputation
