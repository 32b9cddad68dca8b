// The numbers by which the anti-phishing filters tell their traces apart: each filter, when it is
// made, takes the next number of its side ("RequestFilter: 1", "ResponseFilter: 1", and on, for
// the life of the module; the two sides count apart from each other and from other features) and
// traces through a locator whose tracer puts that prefix and a TAB before every record. Any
// thread; concurrent filters get distinct numbers.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"

namespace wz::anti_phishing {

enum class FilterSide
{
    Request,
    Response,
};

// The side's prefix text followed by its next number. Throws std::bad_alloc.
oxa::string8_t NextFilterPrefix(FilterSide side);

// A locator over `locator` that answers a tracer writing the side's next prefix; everything else
// comes from `locator`. A failure throws CheckResultFailedException with its code.
oxa::objptr_t<oxa::IServiceLocator> CreateFilterLocator(oxa::IServiceLocator* locator, FilterSide side);

} // namespace wz::anti_phishing
