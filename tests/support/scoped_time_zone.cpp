/*
 * Edits TZ in the process's own environment: the constructor saves and replaces it, the destructor
 * restores it, and the free function fills it in only where it is unset.
 */
#include "tests/support/scoped_time_zone.h"

#include <boost/process/environment.hpp>
#include <gtest/gtest.h>

#include <ctime>
#include <exception>

namespace wz::test {
namespace {

constexpr const char* ZoneVariable = "TZ";
// The zone file that glibc reads when TZ is unset.
constexpr const char* SystemZone = ":/etc/localtime";

} // namespace

ScopedTimeZone::ScopedTimeZone(const std::string& zone)
{
    auto environment = boost::this_process::environment();
    // With TZ unset, m_previous stays empty, and the destructor then erases the variable.
    if (const auto previous = environment.find(ZoneVariable); previous != environment.end()) {
        m_previous = previous->to_string();
    }
    environment[ZoneVariable] = zone;
}

ScopedTimeZone::~ScopedTimeZone()
{
    // An exception leaving a destructor would end the whole test program.
    try {
        auto environment = boost::this_process::environment();
        if (m_previous) {
            environment[ZoneVariable] = *m_previous;
        } else {
            environment.erase(ZoneVariable);
        }
    } catch (const std::exception& error) {
        ADD_FAILURE() << "cannot give TZ back: " << error.what();
    }
    // Must follow the restoring, as tzset takes the zone from TZ as it stands.
    tzset();
}

void NameTheLocalZoneForThreads()
{
    auto environment = boost::this_process::environment();
    if (environment.find(ZoneVariable) == environment.end()) {
        environment[ZoneVariable] = SystemZone;
    }
}

} // namespace wz::test
