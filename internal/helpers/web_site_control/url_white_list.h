// The white list of a category blocker (harmful sites, online-game protection): the sites that
// users reported as wrongly blocked, from the report on for as long as the blocker lives. It takes the reports
// (IVerdictFeedback) and its owner asks it before it filters a response. One list for all users, in memory only. Any
// thread.
#pragma once

#include "internal/helpers/temporary_url_list/temporary_url_list.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "wz/url_processing/url.h"
#include "wz/web_site_control/verdict_feedback.h"

namespace wz::helpers::web_site_control {

class UrlWhiteList : public wz::web_site_control::IVerdictFeedback,
                     public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                     oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::web_site_control::IVerdictFeedback>;

    // A new, empty list that traces through `tracer` (may be null) and matches through matchers
    // of `factory`. A failure, traced through `locator` (may be null), throws
    // oxa::CheckResultFailedException with its code.
    static oxa::objptr_t<UrlWhiteList> Create(oxa::IServiceLocator* locator, oxa::ITracer* tracer,
                                              services::url_processing::IUrlMatcherFactory* factory);

    UrlWhiteList(oxa::ITracer* tracer, services::url_processing::IUrlMatcherFactory* factory);

    // Slot 3: from now on the list holds `url`, literally: a '*' in it stands for itself. Neither
    // the user nor the flag is kept.
    oxa::result_t OnFalsePositive(const oxa::string16_t& userId, const oxa::string8_t& url,
                                  bool isStrictProhibitedResource) noexcept override;

    // Whether a reported URL matches the UTF-8 `url`; throws as ITemporaryUrlList::Contains does.
    bool Contains(const oxa::string8_t& url) const;

private:
    oxa::objptr_t<oxa::ITracer> m_tracer;
    helpers::TemporaryUrlMaskList m_list;
};

} // namespace wz::helpers::web_site_control
