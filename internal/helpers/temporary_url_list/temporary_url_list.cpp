#include "internal/helpers/temporary_url_list/temporary_url_list.h"

#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"

#include <mutex>

namespace wz::helpers {
namespace {

using services::url_processing::IUrlMatcher;
using services::url_processing::IUrlMatcherFactory;

constexpr char StarUnit = '*';

// One hold of a reader/writer lock, shared or exclusive, released when it goes.
class LockHold
{
public:
    enum class Side : bool
    {
        Shared,
        Exclusive,
    };

    LockHold(oxa::sync::ReadWriteLock& lock, Side side) : m_lock(lock)
    {
        oxa::CheckResult(side == Side::Shared ? m_lock.LockShared() : m_lock.LockExclusive());
    }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;
    ~LockHold()
    {
        m_lock.Unlock();
    }

private:
    oxa::sync::ReadWriteLock& m_lock;
};

// A mask in which every '*' of `url` is doubled: a literal star, not a wildcard.
oxa::string8_t LiteralMaskOf(const oxa::string8_t& url)
{
    oxa::string8_t mask;
    mask.reserve(url.size());
    for (const char unit : url) {
        mask += unit;
        if (unit == StarUnit) {
            mask += StarUnit;
        }
    }
    return mask;
}

} // namespace

TemporaryUrlMaskList::TemporaryUrlMaskList(IUrlMatcherFactory* factory) : m_factory(factory)
{
    oxa::Check(m_factory != nullptr);
    oxa::CheckResult(m_matcherLock.Init());
    const std::lock_guard lock(m_listLock);
    RebuildMatcher();
}

bool TemporaryUrlMaskList::Contains(const oxa::string8_t& url) const
{
    const oxa::string16_t text = text::CastToUtf16(url);
    bool matched = false;
    oxa::result_t code = oxa::result::Ok;
    {
        const LockHold hold(m_matcherLock, LockHold::Side::Shared);
        code = m_matcher->Match(text, &matched);
    }
    oxa::CheckResult(code);
    return matched;
}

void TemporaryUrlMaskList::Add(const oxa::string8_t& mask)
{
    const std::lock_guard lock(m_listLock);
    m_masks.push_back(text::CastToUtf16(mask));
    RebuildMatcher();
}

void TemporaryUrlMaskList::AddUrl(const oxa::string8_t& url)
{
    Add(LiteralMaskOf(url));
}

void TemporaryUrlMaskList::RebuildMatcher()
{
    oxa::objptr_t<IUrlMatcher> matcher;
    const oxa::result_t created = m_factory->CreateUrlMatcher(m_masks, false, matcher.Receive());
    if (oxa::Failed(created)) {
        // A failed creation hands out no reference, whatever it left in the pointer.
        matcher.Detach();
        oxa::CheckResult(created);
    }
    oxa::Check(static_cast<bool>(matcher));
    {
        const LockHold hold(m_matcherLock, LockHold::Side::Exclusive);
        m_matcher.Swap(matcher);
    }
    // `matcher` now holds the previous one, released here, outside the lock.
}

} // namespace wz::helpers
