#include "internal/helpers/drovan/drovan_strings.h"

#include "internal/helpers/drovan/drovan_result.h"
#include "internal/oxa/exception.h"

namespace wz::helpers::drovan {

namespace {

// A text that could not be converted must not travel as an empty one.
template <class C>
::drovan::cDrString16 Converted(const oxa::types::basic_string_t<C>& text)
{
    ::drovan::cDrString16 converted;
    if (const ::drovan::error_t code = converted.AssignText(text.c_str()); ::drovan::Failed(code)) {
        throw oxa::CheckResultFailedException(ConvertResult(code));
    }
    return converted;
}

} // namespace

::drovan::cDrString16 ToDrovanString(const oxa::string16_t& text)
{
    return Converted(text);
}

::drovan::cDrString16 ToDrovanStringA(const oxa::string8_t& text)
{
    return Converted(text);
}

oxa::string16_t ToOxaString(const ::drovan::cDrString16& text)
{
    return oxa::string16_t(text.View());
}

} // namespace wz::helpers::drovan
