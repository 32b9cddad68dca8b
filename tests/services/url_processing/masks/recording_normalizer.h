// A normalization service of the mask tests that shows how it was called: it answers its input
// unchanged, a text it was given or a failure code, and keeps the arguments of the last call.
#pragma once

#include "app_core/url_normalization_service.h"
#include "host/host_object.h"
#include "internal/oxa/boundary.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wz::tests {

class RecordingNormalizer final : public host::HostObject<app_core::IUrlNormalizationService>
{
public:
    enum class Slot : std::uint8_t
    {
        None,
        Url,
        Mask,
    };

    struct Call
    {
        Slot slot = Slot::None;
        std::string text;
        std::optional<std::string> base;
        std::uint32_t stateOnEntry = 0;
        std::uint32_t flags = 0;
    };

    oxa::result_t NormalizeUrl(const oxa::string8_t& url, std::uint32_t* state, std::uint32_t flags,
                               oxa::string8_t* normalized) noexcept override
    {
        return oxa::AtBoundarySilently(
            [&] { return Answer({Slot::Url, std::string(url.view()), std::nullopt, *state, flags}, url, normalized); });
    }
    oxa::result_t NormalizeMask(const oxa::string8_t& mask, const char* base, std::uint32_t* state, std::uint32_t flags,
                                oxa::string8_t* normalized) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            return Answer({Slot::Mask, std::string(mask.view()), std::string(base), *state, flags}, mask, normalized);
        });
    }

    // From now on every call answers `code`.
    void Fail(oxa::result_t code)
    {
        m_failure = code;
    }
    // From now on every call answers the UTF-8 `text`.
    void AnswerWith(std::string text)
    {
        m_answer = std::move(text);
    }

    const Call& LastCall() const
    {
        return m_last;
    }
    int Calls() const
    {
        return m_calls;
    }

private:
    oxa::result_t Answer(Call call, const oxa::string8_t& input, oxa::string8_t* normalized)
    {
        m_last = std::move(call);
        ++m_calls;
        if (m_failure) {
            return *m_failure;
        }
        *normalized = m_answer ? oxa::string8_t(std::string_view(*m_answer)) : input;
        return oxa::result::Ok;
    }

    std::optional<oxa::result_t> m_failure;
    std::optional<std::string> m_answer;
    Call m_last;
    int m_calls = 0;
};

} // namespace wz::tests
