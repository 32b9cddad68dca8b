// URLs in the form that the cloud category service knows them, by the host's URL normalization
// service. Owned by one holder; any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"

#include <memory>

namespace wz::helpers::url_normalizer {

class IUrlNormalizer
{
public:
    IUrlNormalizer() = default;
    IUrlNormalizer(const IUrlNormalizer&) = delete;
    IUrlNormalizer& operator=(const IUrlNormalizer&) = delete;
    virtual ~IUrlNormalizer() = default;

    // Throw CheckResultFailedException with the service's or the conversion's code.
    virtual oxa::string16_t Normalize(const oxa::string16_t& url) = 0;
    // `url` is UTF-8.
    virtual oxa::string16_t Normalize(const oxa::string8_t& url) = 0;
};

// Over the URL normalization service of `locator`, which it keeps; a missing one throws
// GetInterfaceException.
std::unique_ptr<IUrlNormalizer> CreateUrlNormalizer(oxa::IServiceLocator* locator);

} // namespace wz::helpers::url_normalizer
