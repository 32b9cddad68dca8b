/*
 * Starts to catch the signals at construction; Wait then runs a private io_context until one has
 * come.
 */
#include "host/proxy/stop_signals.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>

namespace wz::host {

struct StopSignals::State
{
    boost::asio::io_context context;
    boost::asio::signal_set signals{context, SIGINT, SIGTERM};
};

StopSignals::StopSignals() : m_state(std::make_unique<State>())
{}

StopSignals::~StopSignals() = default;

void StopSignals::Wait()
{
    m_state->signals.async_wait([](const boost::system::error_code& /*error*/, int /*signal*/) {});
    m_state->context.run();
    // A context whose work ran out stays stopped, so a second Wait would return at once.
    m_state->context.restart();
}

} // namespace wz::host
