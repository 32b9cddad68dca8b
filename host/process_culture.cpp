#include "host/process_culture.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace wz::host {
namespace {

class ProcessInfoProvider : public app_ctrl::IProcessInfoProvider,
                            public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                            oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<app_ctrl::IProcessInfoProvider>;

    explicit ProcessInfoProvider(std::shared_ptr<const ProcessTable> processes) : m_processes(std::move(processes))
    {}

    oxa::result_t GetImagePath(app_ctrl::IProcess* process, oxa::string16_t* path) noexcept override
    {
        if (process == nullptr || path == nullptr) {
            return oxa::result::InvalidArgument;
        }
        std::uint64_t uniqueId = 0;
        if (const oxa::result_t code = process->GetUniqueId(&uniqueId); oxa::Failed(code)) {
            return code;
        }
        const auto found =
            std::find_if(m_processes->begin(), m_processes->end(),
                         [uniqueId](const ProcessRecord& record) { return record.uniqueId == uniqueId; });
        if (found == m_processes->end()) {
            return oxa::result::NotFound;
        }
        return oxa::AtBoundarySilently([&] { *path = oxa::string16_t(std::u16string_view(found->imageFileName)); });
    }

private:
    const std::shared_ptr<const ProcessTable> m_processes;
};

class CultureProvider : public app_ctrl::ICultureProvider,
                        public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<app_ctrl::ICultureProvider>;

    explicit CultureProvider(CultureTable cultures) : m_cultures(std::move(cultures))
    {}

    oxa::result_t GetCulture(const oxa::string8_t& imagePath, wz::helpers::ProcessCulture* culture) noexcept override
    {
        if (culture == nullptr) {
            return oxa::result::InvalidArgument;
        }
        const auto found = m_cultures.find(std::string(imagePath.view()));
        if (found == m_cultures.end()) {
            return oxa::result::Ok;
        }
        return oxa::AtBoundarySilently([&] {
            // Both texts are made before the record changes, so that a failure leaves it whole.
            oxa::string8_t locale(std::string_view(found->second.locale));
            oxa::string8_t uiLocale(std::string_view(found->second.uiLocale));
            culture->culture = found->second.culture;
            culture->locale.swap(locale);
            culture->uiLocale.swap(uiLocale);
        });
    }

private:
    const CultureTable m_cultures;
};

} // namespace

oxa::objptr_t<app_ctrl::IProcessInfoProvider> CreateProcessInfoProvider(std::shared_ptr<const ProcessTable> processes)
{
    oxa::Object<ProcessInfoProvider, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<ProcessInfoProvider>(nullptr, &created, std::move(processes)));
    return oxa::objptr_t<app_ctrl::IProcessInfoProvider>::Adopt(created);
}

oxa::objptr_t<app_ctrl::ICultureProvider> CreateCultureProvider(CultureTable cultures)
{
    oxa::Object<CultureProvider, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<CultureProvider>(nullptr, &created, std::move(cultures)));
    return oxa::objptr_t<app_ctrl::ICultureProvider>::Adopt(created);
}

} // namespace wz::host
