// The texts of one page's localization scope, as 8-bit UTF-8 (`LocalizerWrapper<char>`) or as
// 16-bit text (`LocalizerWrapper<char16_t>`). Keys are given in either form; 8-bit keys are UTF-8.
// Holds one reference to the host's localizer. Any thread.
#pragma once

#include "localization_manager/localization_manager.h"
#include "oxa/objptr.h"
#include "oxa/string.h"

#include <optional>

namespace wz::localization {

template <class Char>
class LocalizerWrapper
{
public:
    using Text = oxa::types::basic_string_t<Char>;

    explicit LocalizerWrapper(oxa::objptr_t<localization_manager::ILocalizer> localizer) noexcept;

    // The text of `key`; a failure of the localizer throws CheckResultFailedException with its code.
    Text Get(const oxa::string8_t& key) const;
    Text Get(const oxa::string16_t& key) const;
    // The text of `key`, or nothing when the localizer fails; never throws for the localizer.
    std::optional<Text> TryGet(const oxa::string8_t& key) const;
    std::optional<Text> TryGet(const oxa::string16_t& key) const;

private:
    oxa::objptr_t<localization_manager::ILocalizer> m_localizer;
};

extern template class LocalizerWrapper<char>;
extern template class LocalizerWrapper<char16_t>;

} // namespace wz::localization
