// A process-wide function that tests replace, so that no test waits for the system. A reader takes
// its own reference to the replacement, so a replacement that ends on one thread never pulls the
// function from under a reader on another.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace oxa::platform {

template <typename Signature>
class Replaceable
{
public:
    using Function = std::function<Signature>;

    // The replacement in force; null while the system answers.
    std::shared_ptr<const Function> Current() const
    {
        const std::lock_guard lock(m_mutex);
        return m_replacement;
    }

    // An empty function gives the answer back to the system.
    void Replace(Function function)
    {
        auto replacement = function ? std::make_shared<const Function>(std::move(function)) : nullptr;
        const std::lock_guard lock(m_mutex);
        m_replacement.swap(replacement);
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const Function> m_replacement;
};

} // namespace oxa::platform
