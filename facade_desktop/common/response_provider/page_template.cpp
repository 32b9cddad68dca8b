#include "facade_desktop/common/response_provider/page_template.h"

#include "facade_desktop/common/response_provider/frame/page_text.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/platform/file.h"

#include <boost/numeric/conversion/cast.hpp>

#include <cstdint>
#include <string>

namespace wz::response_provider {
namespace {

constexpr std::uint32_t ArabicCulture = 10;
constexpr std::uint32_t RightToLeftCulture = 0;

bool EndsInSeparator(const oxa::string16_t& folder)
{
    const char16_t last = folder[folder.size() - 1];
    return last == u'\\' || last == u'/';
}

const char* TextDirection(const wz::helpers::ProcessCulture& culture)
{
    return culture.culture == RightToLeftCulture || culture.culture == ArabicCulture ? "dir=\"rtl\"" : "dir=\"ltr\"";
}

// A template is read into one buffer of its size, which must fit 32 bits.
std::uint32_t TemplateLength(std::uint64_t size)
{
    try {
        return boost::numeric_cast<std::uint32_t>(size);
    } catch (const boost::numeric::positive_overflow& overflow) {
        // The boundary knows boost's exception only as a std::bad_cast, whose text would hide why
        // the template was refused.
        throw oxa::RuntimeError(helpers::text::ToUtf16(overflow.what()));
    }
}

oxa::string8_t ReadWholeFile(const oxa::string16_t& path)
{
    oxa::platform::ReadOnlyFile file;
    oxa::CheckResult(oxa::platform::ReadOnlyFile::Open(std::u16string(path.view()), file));
    std::uint64_t size = 0;
    oxa::CheckResult(file.Size(size));
    oxa::string8_t text(TemplateLength(size), '\0');
    std::uint32_t total = 0;
    while (total < text.size()) {
        std::uint32_t done = 0;
        oxa::CheckResult(file.Read(text.data() + total, text.size() - total, done));
        if (done == 0) {
            // The file shrank since its size was taken: it ends where its bytes end.
            break;
        }
        total += done;
    }
    text.resize(total);
    return text;
}

} // namespace

oxa::string16_t JoinPath(const oxa::string16_t& folder, const oxa::string16_t& file)
{
    if (file.empty()) {
        return folder;
    }
    oxa::string16_t path(folder);
    if (!folder.empty() && !EndsInSeparator(folder)) {
        path += oxa::platform::PathSeparator();
    }
    path += file;
    return path;
}

oxa::string8_t LoadTemplate(const oxa::string16_t& folder, const oxa::string16_t& file,
                            const wz::helpers::ProcessCulture& culture)
{
    PageText page(ReadWholeFile(JoinPath(folder, file)).view());
    page.ReplaceWithValue("%RTL_SUPPORT_TEXT_DIRECTION%", TextDirection(culture));
    return page.Text();
}

} // namespace wz::response_provider
