// The browser integration's side of element hiding: per user, a CSS blocking session in the
// browser extension that holds the common selectors, asks a rules provider for the selectors of
// each site and reports the pages it processed. The browser integration calls on its own threads.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace browser_integration::anti_banner {

// Selectors handed to the extension together. The module sends one group, with value 0.
struct SelectorGroup
{
    std::uint32_t value = 0;
    oxa::types::vector_t<oxa::string8_t> selectors;
};

using SelectorGroups = oxa::types::vector_t<SelectorGroup>;

struct IRulesProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x1D1DD98E;

    // Slot 3: the selectors of the page `url` (UTF-8), replacing what `rules` held;
    // `noCommonSelectors` true tells the extension to leave the common selectors off on that page.
    virtual oxa::result_t GetRulesForSite(const oxa::string8_t& url, SelectorGroups* rules,
                                          bool* noCommonSelectors) noexcept = 0;
};

// What the extension reports of one page it processed.
struct PageProcessedInfo
{
    std::uint32_t processId = 0;
    oxa::string8_t pageUrl;
    // The elements it hid there.
    std::uint32_t blockedAmount = 0;
};

// The integration asks it for no interface ID of its own.
struct IAntiBannerSessionEvents : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0;

    // Slot 3: a processed page; the answer is always 0.
    virtual oxa::result_t OnWebPageProcessed(const PageProcessedInfo& info) noexcept = 0;
};

// The integration asks it for no interface ID of its own.
struct ICssBlockingSession : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0;

    // Slot 3: replaces the common selectors of the session.
    virtual oxa::result_t SetCommonSelectors(const SelectorGroups& selectors) noexcept = 0;
};

// What a session calls back.
struct CssBlockingSessionClients
{
    IRulesProvider* rulesProvider = nullptr;
    IAntiBannerSessionEvents* events = nullptr;
};

struct ICssBlockingSessionFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x4DED2CF2;

    // Slot 3: a new session for the user `userSid` with the common selectors `selectors`; the
    // session holds both clients for its life.
    virtual oxa::result_t CreateSession(const oxa::bytes_t& userSid, const SelectorGroups& selectors,
                                        const CssBlockingSessionClients& clients,
                                        ICssBlockingSession** session) noexcept = 0;
};

} // namespace browser_integration::anti_banner
