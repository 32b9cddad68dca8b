/*
 * Turns a request's content type into the mask that a rule's own mask must share a bit with.
 */
#include "services/anti_banner/rules_provider/rules/request_kind.h"

namespace wz::anti_banner::rule_processing {

ContentMask ContentMaskOf(ContentType type, RequestType requestType) noexcept
{
    ContentMask mask = Other;
    switch (type) {
    case ContentType::Script:
        mask = Script;
        break;
    case ContentType::Stylesheet:
        mask = Stylesheet;
        break;
    case ContentType::Image:
        mask = Image;
        break;
    case ContentType::Media:
        mask = Media;
        break;
    case ContentType::Font:
        mask = Font;
        break;
    case ContentType::Unknown:
        break;
    }
    if (requestType == RequestType::XmlHttpRequest) {
        // An asynchronous script gives 0x0041 and meets rules for either kind; an unknown type
        // gives 0x0040 alone, so rules limited to Other do not apply.
        return mask == Other ? ContentMask{XmlHttpRequest} : static_cast<ContentMask>(mask | XmlHttpRequest);
    }
    return mask;
}

} // namespace wz::anti_banner::rule_processing
