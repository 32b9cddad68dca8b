#include "host/supported_process_registry.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <algorithm>
#include <utility>

namespace wz::host {

namespace {

// The full path of the executable of `process`; empty when the process cannot give it.
oxa::string16_t ImageOf(app_ctrl::IProcess& process)
{
    oxa::objptr_t<app_ctrl::IImage> image;
    if (oxa::Failed(process.GetImage(image.Receive())) || !image) {
        image.Detach();
        return {};
    }
    oxa::objptr_t<app_ctrl::IFile> file;
    if (oxa::Failed(image->GetFile(file.Receive())) || !file) {
        file.Detach();
        return {};
    }
    oxa::string16_t name;
    if (oxa::Failed(file->GetName(&name))) {
        return {};
    }
    return name;
}

class SupportedProcessRegistry : public app_ctrl::ISupportedProcessRegistry,
                                 public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                 oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<app_ctrl::ISupportedProcessRegistry>;

    explicit SupportedProcessRegistry(std::shared_ptr<const SupportedProcessTable> entries)
        : m_entries(std::move(entries))
    {}

    oxa::result_t GetBrowserInfo(app_ctrl::IProcess* process, app_ctrl::BrowserInfo* browser) noexcept override
    {
        if (process == nullptr || browser == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            const oxa::string16_t image = ImageOf(*process);
            const auto found =
                std::find_if(m_entries->begin(), m_entries->end(), [&](const SupportedProcessEntry& entry) {
                    return !image.empty() && entry.image == image.view();
                });
            if (found == m_entries->end()) {
                return oxa::result::NotFound;
            }
            *browser = found->browser;
            return oxa::result::Ok;
        });
    }

private:
    const std::shared_ptr<const SupportedProcessTable> m_entries;
};

} // namespace

oxa::objptr_t<app_ctrl::ISupportedProcessRegistry>
CreateSupportedProcessRegistry(std::shared_ptr<const SupportedProcessTable> entries)
{
    oxa::Object<SupportedProcessRegistry, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<SupportedProcessRegistry>(nullptr, &created, std::move(entries)));
    return oxa::objptr_t<app_ctrl::ISupportedProcessRegistry>::Adopt(created);
}

} // namespace wz::host
