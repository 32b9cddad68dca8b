#include "host/update_list.h"

#include "host/utf8_text.h"
#include "internal/oxa/convert_utf.h"
#include "oxa/string.h"

#include <string>
#include <string_view>
#include <utility>

namespace wz::host {

app_core::service_manager::Updates MakeUpdates(const std::vector<std::vector<std::filesystem::path>>& updates)
{
    app_core::service_manager::Updates made;
    made.reserve(static_cast<app_core::service_manager::Updates::size_type>(updates.size()));
    for (const std::vector<std::filesystem::path>& files : updates) {
        app_core::service_manager::Update update;
        update.files.reserve(static_cast<decltype(update.files)::size_type>(files.size()));
        for (const std::filesystem::path& file : files) {
            const std::string text = Utf8Path(file);
            update.files.push_back({wz::helpers::text::ToUtf16(oxa::string8_t(std::string_view(text)))});
        }
        made.push_back(std::move(update));
    }
    return made;
}

} // namespace wz::host
