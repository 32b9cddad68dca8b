// The host's drovan message system: a message is a structure handed over under a message class
// and a message ID. The send blocks until the host's handlers have run; a handler may answer by
// changing fields of the structure, so the caller reads them after the send. Any thread may send.
#pragma once

#include "drovan/serializable.h"
#include "drovan/types.h"
#include "oxa/object.h"

#include <cstdint>

namespace drovan {

// Arguments of SendMessage that never change.
inline constexpr std::uint32_t SendFlags = 0;
inline constexpr std::uint32_t SendWaitForever = 0xFFFFFFFF;

// The messenger's own table, of which the module calls nothing.
struct IDrovanObject
{
    virtual void Reserved0() noexcept = 0;

protected:
    ~IDrovanObject() = default;
};

// The messenger's second interface (its address + 4 on 32-bit).
struct IDrovanMessenger
{
    virtual void Reserved0() noexcept = 0;
    virtual void Reserved1() noexcept = 0;
    virtual void Reserved2() noexcept = 0;
    virtual void Reserved3() noexcept = 0;
    virtual void Reserved4() noexcept = 0;
    virtual void Reserved5() noexcept = 0;
    virtual void Reserved6() noexcept = 0;
    virtual void Reserved7() noexcept = 0;
    virtual void Reserved8() noexcept = 0;
    virtual void Reserved9() noexcept = 0;
    virtual void Reserved10() noexcept = 0;
    virtual void Reserved11() noexcept = 0;
    virtual void Reserved12() noexcept = 0;
    virtual void Reserved13() noexcept = 0;
    virtual void Reserved14() noexcept = 0;
    virtual void Reserved15() noexcept = 0;
    virtual void Reserved16() noexcept = 0;
    virtual void Reserved17() noexcept = 0;
    virtual void Reserved18() noexcept = 0;
    virtual void Reserved19() noexcept = 0;
    virtual void Reserved20() noexcept = 0;
    virtual void Reserved21() noexcept = 0;
    virtual void Reserved22() noexcept = 0;
    virtual void Reserved23() noexcept = 0;
    virtual void Reserved24() noexcept = 0;
    virtual void Reserved25() noexcept = 0;
    virtual void Reserved26() noexcept = 0;
    virtual void Reserved27() noexcept = 0;
    // Slot 28: delivers `structure` under (`messageClass`, `messageId`) to the host's handlers and
    // returns when they are done. `flags` is SendFlags and `timeout` SendWaitForever.
    virtual error_t SendMessage(std::uint32_t messageClass, std::uint32_t messageId, std::uint32_t flags,
                                cSerializable* structure, std::uint32_t timeout) noexcept = 0;

protected:
    ~IDrovanMessenger() = default;
};

// The messenger as the host hands it out; the host owns it and counts no references to it.
struct cMessenger : IDrovanObject, IDrovanMessenger
{
protected:
    ~cMessenger() = default;
};

// The host's messaging service.
struct IDrovanMessaging : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x4B789BEE;

    // Slot 3: the object that sends messages.
    virtual oxa::result_t GetMessenger(cMessenger** messenger) noexcept = 0;
};

} // namespace drovan
