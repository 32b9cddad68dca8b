// The anti-phishing block page: the blocked URL, where the verdict came from (its colours tell a
// heuristic verdict from a certain one) and a link that opens the page anyway. See
// wz/response_provider/response_provider.h.
#pragma once

#include "app_ctrl/process_culture.h"
#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::anti_phishing {

enum class ResponseDetectSource : std::uint8_t
{
    Undefined = 0,
    Database = 1,
    Heuristic = 2,
    Cloud = 3,
};

struct ResponseRequest
{
    // The verdict is phishing and was approved.
    std::uint8_t blocked = 0;
    ResponseDetectSource detectSource = ResponseDetectSource::Undefined;
    oxa::string8_t falsePositiveUrl;
    oxa::string8_t url;
    std::uint32_t processId = 0;
};

struct IResponseProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xD512C017;

    virtual oxa::result_t GetResponse(const ResponseRequest* request, oxa::string8_t* page) noexcept = 0;
};

struct IResponseServiceProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xC6479785;

    virtual oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                                      IResponseProvider** provider) noexcept = 0;
};

} // namespace wz::anti_phishing
