// A list of URL masks that a feature fills at run time, when a user reports a block as wrong, and
// asks before it blocks. Masks are only added, kept in memory and used exactly as added: never
// widened to sub-domains or sub-paths. The list lives as long as the feature that embeds it.
//
// Any thread. Lookups run in parallel under the shared side of a reader/writer lock; additions
// are serialized by the list's own lock, build the new matcher outside the reader/writer lock and
// hold its exclusive side only to exchange matchers. Lock order: the list's lock, then the
// reader/writer lock.
#pragma once

#include "internal/oxa/sync/read_write_lock.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/url_processing/url.h"

namespace wz::helpers {

class ITemporaryUrlList
{
public:
    // Whether a mask of the list matches the UTF-8 `url`, compared as it comes.
    virtual bool Contains(const oxa::string8_t& url) const = 0;
    virtual ~ITemporaryUrlList() = default;

protected:
    ITemporaryUrlList() = default;
    ITemporaryUrlList(const ITemporaryUrlList&) = default;
    ITemporaryUrlList& operator=(const ITemporaryUrlList&) = default;
};

class TemporaryUrlMaskList final : public ITemporaryUrlList
{
public:
    // An empty list whose matcher, made by `factory`, matches nothing. A null factory throws
    // oxa::CheckFailedException; a factory that cannot make the matcher throws
    // oxa::CheckResultFailedException with its code.
    explicit TemporaryUrlMaskList(services::url_processing::IUrlMatcherFactory* factory);
    TemporaryUrlMaskList(const TemporaryUrlMaskList&) = delete;
    TemporaryUrlMaskList& operator=(const TemporaryUrlMaskList&) = delete;
    ~TemporaryUrlMaskList() override = default;

    // A URL that is no UTF-8 throws std::bad_cast; a failing matcher (a URL that it cannot parse)
    // throws oxa::CheckResultFailedException with its code.
    bool Contains(const oxa::string8_t& url) const override;

    // Appends the UTF-8 mask `mask` and makes a matcher of all masks current. A mask that is no
    // UTF-8 throws std::bad_cast and is not added. When the factory fails, the mask stays in the
    // list for the next rebuild, the old matcher stays current, and CheckResultFailedException
    // carries the factory's code. A mask that the factory cannot use it leaves out, with its
    // warnings, at this and every later rebuild.
    void Add(const oxa::string8_t& mask);
    // Adds `url` as the mask that matches that URL alone: each '*' doubled, so that it stands for
    // itself rather than for any text. Otherwise as Add.
    void AddUrl(const oxa::string8_t& url);

private:
    // Call holding m_listLock.
    void RebuildMatcher();

    oxa::objptr_t<services::url_processing::IUrlMatcherFactory> m_factory;
    oxa::platform::RecursiveLock m_listLock;
    oxa::types::vector_t<oxa::string16_t> m_masks;
    mutable oxa::sync::ReadWriteLock m_matcherLock;
    oxa::objptr_t<services::url_processing::IUrlMatcher> m_matcher;
};

} // namespace wz::helpers
