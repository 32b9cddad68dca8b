#include "internal/helpers/web_site_control/url_white_list.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

namespace wz::helpers::web_site_control {

oxa::objptr_t<UrlWhiteList> UrlWhiteList::Create(oxa::IServiceLocator* locator, oxa::ITracer* tracer,
                                                 services::url_processing::IUrlMatcherFactory* factory)
{
    oxa::Object<UrlWhiteList, oxa::SimpleObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateSimpleObject<UrlWhiteList>(locator, &created, tracer, factory));
    return oxa::objptr_t<UrlWhiteList>::Adopt(created);
}

UrlWhiteList::UrlWhiteList(oxa::ITracer* tracer, services::url_processing::IUrlMatcherFactory* factory)
    : m_tracer(tracer), m_list(factory)
{}

oxa::result_t UrlWhiteList::OnFalsePositive(const oxa::string16_t& userId, const oxa::string8_t& url,
                                            bool /*isStrictProhibitedResource*/) noexcept
{
    return oxa::AtBoundary(m_tracer.Get(), [&] {
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, "Add to white list url = ", url,
                           ", user = ", userId);
        m_list.AddUrl(url);
    });
}

bool UrlWhiteList::Contains(const oxa::string8_t& url) const
{
    return m_list.Contains(url);
}

} // namespace wz::helpers::web_site_control
