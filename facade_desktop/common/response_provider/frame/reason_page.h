// The frame of the parental-control pages that show the blocked URL, its digest, one reason and
// the time of the block, and offer no false-positive link (internet usage, personal information
// and file download control). Fixed once prepared; any thread.
#pragma once

#include "facade_desktop/common/response_provider/frame/page_provider.h"
#include "oxa/object.h"
#include "oxa/string.h"

#include <string_view>

namespace wz::response_provider {

class ReasonPageProvider : public PageProviderBase
{
public:
    using PageProviderBase::PageProviderBase;

    // The product names and the parental-control texts; a failure is traced and leaves
    // placeholders.
    void Prepare();

protected:
    // The page for `url`, whose reason is the text of `reasonKey`; a missing reason text throws
    // CheckResultFailedException.
    oxa::string8_t MakePage(std::string_view url, std::string_view reasonKey) const;
};

} // namespace wz::response_provider
