// Readers against a writer, for tests that readers only ever see a whole state while it changes
// (meant for ThreadSanitizer too): `read` runs on threads of its own, each at least once and on
// until `change` has returned on the caller's thread. `read` answers whether what it saw was
// right; both may be called from any thread at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace wz::test {

struct Reads
{
    int made = 0;
    int wrong = 0;
};

inline Reads ReadWhileChanging(int readers, const std::function<bool()>& read, const std::function<void()>& change)
{
    std::atomic<bool> done{false};
    std::atomic<int> made{0};
    std::atomic<int> wrong{0};
    {
        std::vector<std::jthread> threads;
        threads.reserve(static_cast<std::size_t>(readers));
        // Declared after the threads, so that it ends the reads before they are joined, even when
        // `change` throws.
        struct Finish
        {
            std::atomic<bool>& done;
            ~Finish()
            {
                done = true;
            }
        } finish{done};
        for (int reader = 0; reader < readers; ++reader) {
            threads.emplace_back([&] {
                do {
                    if (!read()) {
                        ++wrong;
                    }
                    ++made;
                } while (!done);
            });
        }
        change();
    }
    return {made.load(), wrong.load()};
}

} // namespace wz::test
