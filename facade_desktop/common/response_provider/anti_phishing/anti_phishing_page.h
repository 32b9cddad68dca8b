// The anti-phishing block page: the blocked URL and its digest, the source of the verdict, colours
// that tell a heuristic verdict from a certain one, and the link that opens the page anyway. The
// filter appends the block-page marker itself. Made by the response provider for one culture;
// fixed once prepared, so any thread may ask it for pages.
#pragma once

#include "facade_desktop/common/response_provider/frame/page_provider.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/anti_phishing/response_provider.h"

namespace wz::anti_phishing::http {

class ResponseProvider : public IResponseProvider, public wz::response_provider::PageProviderBase, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IResponseProvider>;
    // Made on the module's heap rather than in a block of the host's allocator.
    using ObjectFactory = oxa::SimpleObjectFactory;

    explicit ResponseProvider(oxa::IServiceLocator* locator);

    // The product names and the anti-virus texts; a failure is traced and leaves placeholders.
    void Prepare();

    oxa::result_t GetResponse(const ResponseRequest* request, oxa::string8_t* page) noexcept override;
};

} // namespace wz::anti_phishing::http
