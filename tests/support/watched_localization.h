// The host's localization manager over a table of texts, watched: it keeps what each GetLocalizer
// asked for, with what the caller's parameter resolver answers for "Timestamp" (the one parameter
// the host's texts name), and answers `Fail`'s code instead of a localizer when told to. A host
// object; any thread.
#pragma once

#include "host/host_object.h"
#include "host/localization.h"
#include "localization_manager/localization_manager.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace wz::test {

struct LocalizerRequest
{
    std::u16string scope;
    std::uint32_t culture;
    std::string locale;
    std::string uiLocale;
    localization_manager::IParamResolver* resolver;
    // Unexpected when there was no resolver.
    oxa::result_t resolverAnswer;

    friend bool operator==(const LocalizerRequest&, const LocalizerRequest&) = default;
    friend std::ostream& operator<<(std::ostream& out, const LocalizerRequest& request)
    {
        return out << '{' << request.scope.size() << "-unit scope, culture " << request.culture << ' ' << request.locale
                   << '/' << request.uiLocale << ", resolver " << request.resolver << " answering "
                   << request.resolverAnswer << '}';
    }
};

class WatchedLocalization final : public host::HostObject<localization_manager::ILocalizationManager>
{
public:
    explicit WatchedLocalization(host::LocalizationTable texts)
        : m_texts(host::CreateLocalizationManager(std::move(texts)))
    {}

    oxa::result_t Reserved3() noexcept override
    {
        return m_texts->Reserved3();
    }
    oxa::result_t GetLocalizer(const oxa::string16_t& scope, const helpers::ProcessCulture& culture,
                               localization_manager::IParamResolver* resolver,
                               localization_manager::ILocalizer** localizer) noexcept override
    {
        oxa::result_t answer = oxa::result::Unexpected;
        if (resolver != nullptr) {
            oxa::string16_t value;
            answer = resolver->ResolveParam(oxa::string16_t(u"Timestamp"), &value);
        }
        oxa::result_t failure = oxa::result::Ok;
        {
            const std::lock_guard lock(m_mutex);
            m_requests.push_back({std::u16string(scope.view()), culture.culture, std::string(culture.locale.view()),
                                  std::string(culture.uiLocale.view()), resolver, answer});
            failure = m_failure;
        }
        if (oxa::Failed(failure)) {
            return failure;
        }
        return m_texts->GetLocalizer(scope, culture, resolver, localizer);
    }

    // GetLocalizer answers `code` from now on; 0 makes it answer again.
    void Fail(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failure = code;
    }
    std::vector<LocalizerRequest> Requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }
    void ForgetRequests()
    {
        const std::lock_guard lock(m_mutex);
        m_requests.clear();
    }

private:
    const oxa::objptr_t<localization_manager::ILocalizationManager> m_texts;
    mutable std::mutex m_mutex;
    oxa::result_t m_failure = oxa::result::Ok;
    std::vector<LocalizerRequest> m_requests;
};

} // namespace wz::test
