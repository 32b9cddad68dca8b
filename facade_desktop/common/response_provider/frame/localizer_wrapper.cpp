/*
 * Looks a text up by its key and returns it in the wrapper's character type. The lookups meet in
 * AskText, which works in 16-bit text: 8-bit keys are converted first, and Transform brings the
 * answer into the wrapper's form. Get and TryGet differ in what a failed result code becomes, an
 * exception carrying the key or an empty optional.
 */
#include "facade_desktop/common/response_provider/frame/localizer_wrapper.h"

#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"

#include <type_traits>
#include <utility>

namespace wz::localization {
namespace {

// The 8-bit wrapper gives UTF-8, the 16-bit one the localizer's text as it is.
template <class Char>
oxa::types::basic_string_t<Char> Transform(oxa::string16_t&& text)
{
    // Decided at compile time, since the two branches return different string types.
    if constexpr (std::is_same_v<Char, char>) {
        return helpers::text::ToUtf8(text);
    } else {
        return std::move(text);
    }
}

oxa::result_t AskText(localization_manager::ILocalizer* localizer, const oxa::string16_t& key, oxa::string16_t& text)
{
    // A null localizer throws even out of TryGet, which turns only failed result codes into
    // nullopt.
    oxa::Check(localizer != nullptr);
    return localizer->GetText(key, &text);
}

} // namespace

template <class Char>
LocalizerWrapper<Char>::LocalizerWrapper(oxa::objptr_t<localization_manager::ILocalizer> localizer) noexcept
    : m_localizer(std::move(localizer))
{}

template <class Char>
typename LocalizerWrapper<Char>::Text LocalizerWrapper<Char>::Get(const oxa::string8_t& key) const
{
    return Get(helpers::text::ToUtf16(key));
}

template <class Char>
typename LocalizerWrapper<Char>::Text LocalizerWrapper<Char>::Get(const oxa::string16_t& key) const
{
    oxa::string16_t text;
    // The key names the text that is missing in the trace of the failure.
    if (const oxa::result_t code = AskText(m_localizer.Get(), key, text); oxa::Failed(code)) {
        throw oxa::CheckResultFailedException(code, key);
    }
    return Transform<Char>(std::move(text));
}

template <class Char>
std::optional<typename LocalizerWrapper<Char>::Text> LocalizerWrapper<Char>::TryGet(const oxa::string8_t& key) const
{
    return TryGet(helpers::text::ToUtf16(key));
}

template <class Char>
std::optional<typename LocalizerWrapper<Char>::Text> LocalizerWrapper<Char>::TryGet(const oxa::string16_t& key) const
{
    oxa::string16_t text;
    if (oxa::Failed(AskText(m_localizer.Get(), key, text))) {
        return std::nullopt;
    }
    return Transform<Char>(std::move(text));
}

// The members are defined in this file, so the header's extern declarations rely on these two
// instantiations; another Char needs a line in both places.
template class LocalizerWrapper<char>;
template class LocalizerWrapper<char16_t>;

} // namespace wz::localization
