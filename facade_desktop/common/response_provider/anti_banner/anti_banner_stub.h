// What a blocked advertising request gets in place of the advertisement, chosen by its URL: an
// empty Flash movie, an empty script or a transparent 1x1 image. Holds nothing but its object
// base; any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/anti_banner_facade/response_provider.h"

namespace wz::anti_banner_facade {

class ResponseProvider : public IResponseProvider,
                         public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                         oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IResponseProvider>;

    explicit ResponseProvider(oxa::IServiceLocator* locator);

    oxa::result_t GetResponse(const oxa::string16_t& url, const Verdict* verdict, oxa::bytes_t* body,
                              oxa::string8_t* contentType) noexcept override;
};

} // namespace wz::anti_banner_facade
