// The signals that ask wz_host to stop: SIGINT (also Ctrl+C on Windows) and SIGTERM. Made before the
// program says that it serves, so that a signal that comes at once is kept for Wait rather than
// ending the program. One thread.
#pragma once

#include <memory>

namespace wz::host {

class StopSignals
{
public:
    StopSignals();
    // Gives the signals back to their defaults.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Returns once one of the signals came since the object was made.
    void Wait();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace wz::host
