// Weak references to objects of the module: they reach an object while it lives, give null from
// the moment its last reference went (also while its FinalRelease hook and its destructor run),
// and never revive an object on its way out, whichever thread lets go of it. Run under
// ThreadSanitizer, the race shows the last Release and Lock never overlap.
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/weak_reference.h"
#include "oxa/objptr.h"
#include "tests/support/latch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace {

struct IWatched : oxa::IObject
{
    virtual bool Alive() const noexcept = 0;
};

// Where a watched object looks at its own weak reference while it goes.
enum class LooksIn : std::uint8_t
{
    Destructor,
    FinalRelease,
};

// Locks `weak` while the object goes and keeps whether it found the object.
struct DyingLook
{
    oxa::weakptr_t<IWatched> weak;
    bool found = true;
};

template <LooksIn Where>
class Watched : public IWatched,
                public oxa::WeaklyReferenced,
                public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IWatched>;

    explicit Watched(DyingLook* look = nullptr) : m_look(look)
    {}
    ~Watched()
    {
        m_alive = false;
        if constexpr (Where == LooksIn::Destructor) {
            Look();
        }
    }

    void FinalRelease() noexcept
        requires(Where == LooksIn::FinalRelease)
    {
        Look();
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
    void Look() noexcept
    {
        if (m_look != nullptr) {
            m_look->found = static_cast<bool>(m_look->weak.Lock());
        }
    }

    DyingLook* const m_look;
    std::atomic<bool> m_alive{true};
};

template <LooksIn Where = LooksIn::Destructor>
using WatchedObject = oxa::Object<Watched<Where>, oxa::SimpleObjectFactory>;

template <LooksIn Where = LooksIn::Destructor>
WatchedObject<Where>* Make(DyingLook* look = nullptr)
{
    WatchedObject<Where>* made = nullptr;
    EXPECT_EQ(oxa::CreateSimpleObject<Watched<Where>>(nullptr, &made, look), oxa::result::Ok);
    return made;
}

// Whether the object's weak reference still found it while it went.
template <LooksIn Where>
bool FoundWhileGoing()
{
    DyingLook look;
    WatchedObject<Where>* object = Make<Where>(&look);
    look.weak = object->Weak();
    object->Release();
    return look.found;
}

TEST(WeakReference, ReachesTheObjectOnlyWhileItLives)
{
    const auto objects = oxa::detail::ModuleObjectCount();
    auto* object = Make();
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
    auto* object = Make();
    auto weak = object->Weak();
    weak.Reset();

    EXPECT_FALSE(weak.Lock());
    EXPECT_FALSE(oxa::weakptr_t<IWatched>().Lock());
    object->Release();
}

TEST(WeakReference, GivesNullWhileTheObjectGoes)
{
    const auto objects = oxa::detail::ModuleObjectCount();

    EXPECT_FALSE(FoundWhileGoing<LooksIn::FinalRelease>()) << "in FinalRelease";
    EXPECT_FALSE(FoundWhileGoing<LooksIn::Destructor>()) << "in the destructor";
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects) << "each object went once";
}

TEST(WeakReference, LockRacesTheLastRelease)
{
    constexpr int Rounds = 2000;
    const auto objects = oxa::detail::ModuleObjectCount();
    for (int round = 0; round < Rounds; ++round) {
        auto* object = Make();
        const auto weak = object->Weak();
        wz::test::Latch start(2);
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
