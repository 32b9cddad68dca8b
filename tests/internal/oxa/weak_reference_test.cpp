// Weak references to objects of the module: they reach an object while it lives, give null from
// the moment its last reference went, and never revive an object on its way out, whichever thread
// lets go of it. Run under ThreadSanitizer, the race shows the last Release and Lock never overlap.
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/weak_reference.h"
#include "oxa/objptr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace {

struct IWatched : oxa::IObject
{
    virtual bool Alive() const noexcept = 0;
};

class Watched : public IWatched,
                public oxa::WeaklyReferenced,
                public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IWatched>;

    // `watcher` is locked while the object is destroyed, and must give null.
    explicit Watched(const oxa::weakptr_t<IWatched>* watcher = nullptr, std::atomic<bool>* lockedWhileDying = nullptr)
        : m_watcher(watcher), m_lockedWhileDying(lockedWhileDying)
    {}
    ~Watched()
    {
        m_alive = false;
        if (m_watcher != nullptr) {
            *m_lockedWhileDying = static_cast<bool>(m_watcher->Lock());
        }
    }

    bool Alive() const noexcept override
    {
        return m_alive;
    }

    oxa::weakptr_t<IWatched> Weak()
    {
        return {this, WeakCell()};
    }

private:
    const oxa::weakptr_t<IWatched>* m_watcher;
    std::atomic<bool>* m_lockedWhileDying;
    std::atomic<bool> m_alive{true};
};

using WatchedObject = oxa::Object<Watched, oxa::SimpleObjectFactory>;

template <class... Args>
WatchedObject* Make(Args... args)
{
    WatchedObject* made = nullptr;
    EXPECT_EQ(oxa::CreateSimpleObject<Watched>(nullptr, &made, args...), oxa::result::Ok);
    return made;
}

TEST(WeakReference, ReachesTheObjectOnlyWhileItLives)
{
    const auto objects = oxa::detail::ModuleObjectCount();
    WatchedObject* object = Make();
    const auto weak = object->Weak();
    const auto copy = weak; // NOLINT(performance-unnecessary-copy-initialization): the copy is under test

    {
        const auto locked = weak.Lock();
        ASSERT_TRUE(locked);
        EXPECT_TRUE(locked->Alive());
        EXPECT_EQ(object->AddRef(), 3U) << "Lock took a reference of its own";
        object->Release();
    }
    object->Release();

    EXPECT_FALSE(weak.Lock());
    EXPECT_FALSE(copy.Lock());
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects);
}

TEST(WeakReference, AnEmptyOrResetReferenceGivesNull)
{
    WatchedObject* object = Make();
    auto weak = object->Weak();
    weak.Reset();

    EXPECT_FALSE(weak.Lock());
    EXPECT_FALSE(oxa::weakptr_t<IWatched>().Lock());
    object->Release();
}

TEST(WeakReference, GivesNullWhileTheObjectIsBeingDestroyed)
{
    oxa::weakptr_t<IWatched> weak;
    std::atomic<bool> lockedWhileDying{true};
    WatchedObject* object = Make(&weak, &lockedWhileDying);
    weak = object->Weak();

    object->Release();

    EXPECT_FALSE(lockedWhileDying.load());
}

TEST(WeakReference, LockRacesTheLastRelease)
{
    constexpr int Rounds = 2000;
    const auto objects = oxa::detail::ModuleObjectCount();
    for (int round = 0; round < Rounds; ++round) {
        WatchedObject* object = Make();
        const auto weak = object->Weak();
        std::latch start(2);
        bool reachedAlive = true;
        {
            const std::jthread releaser([&] {
                start.arrive_and_wait();
                object->Release();
            });
            const std::jthread locker([&] {
                start.arrive_and_wait();
                // The reference it takes may be the last one; then this thread destroys the object.
                if (const auto found = weak.Lock()) {
                    reachedAlive = found->Alive();
                }
            });
        }
        EXPECT_TRUE(reachedAlive) << "round " << round;
        EXPECT_FALSE(weak.Lock()) << "round " << round;
    }
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects);
}

} // namespace
