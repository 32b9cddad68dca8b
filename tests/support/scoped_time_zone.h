// The process's time zone, as the tests set it through TZ. The environment and the C library's
// zone are process-wide: no other thread of the test program runs while these change them.
#pragma once

#include <optional>
#include <string>

namespace wz::test {

// Sets TZ for the life of the object and gives the process its own zone back afterwards, TZ and
// the C library's zone both. It does not make the C library read the new TZ: the code under test
// must follow TZ as it is at the call.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const std::string& zone);
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
    ~ScopedTimeZone();

private:
    std::optional<std::string> m_previous;
};

// Before a test starts threads that make block pages. With TZ unset glibc's tzset reads the zone
// again at every block page's time stamp, and writes its cache under a lock of its own that
// ThreadSanitizer cannot see. Naming the zone that it reads anyway, where TZ names none, keeps it
// from writing after the first page. Elsewhere TZ is not read after the module's start, and the
// name changes nothing.
void NameTheLocalZoneForThreads();

} // namespace wz::test
