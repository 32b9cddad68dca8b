/*
 * Plays the drovan side of a host for a module: it hands out the root and a messenger, and records
 * what the module sends. DrovanHost publishes a root provider and a messaging service that share
 * one DrovanState, so a switch set on the host takes effect at the module's next call. A send is
 * matched to its structure type by id, flattened into numbers, texts and blocks, stored, and
 * answered with the set result. The heap and resolve controls go to the single DrovanRoot of the
 * process instead, which a new DrovanHost resets.
 */
#include "host/drovan.h"

#include "drovan/messaging.h"
#include "drovan/root.h"
#include "host/drovan_root.h"
#include "host/drovan_structures.h"
#include "internal/helpers/drovan/g_root_initializer.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <utility>

namespace wz::host {

namespace {

using ::drovan::error_t;

// These traits sort a field's type at compile time, so that RecordField can pick one way to record
// it.
template <class T>
struct IsList : std::false_type
{};
template <class Element>
struct IsList<::drovan::cDrList<Element>> : std::true_type
{};

// Matches the untyped owner and, through the specialization below, the owner of any type id.
template <class T>
struct IsOwnedObject : std::is_same<T, ::drovan::OwnedObject>
{};
template <::drovan::type_id_t Id>
struct IsOwnedObject<::drovan::OwnedTypedObject<Id>> : std::true_type
{};

template <class T>
struct IsArray : std::false_type
{};
template <class Element, std::size_t Size>
struct IsArray<std::array<Element, Size>> : std::true_type
{};

// A block of bytes, or a list of them: recorded whole, as one block.
template <class T>
struct IsByteBlock : std::false_type
{};
template <std::size_t Size>
struct IsByteBlock<std::array<std::uint8_t, Size>> : std::true_type
{};
// A list of bytes is also an IsList, and an array of bytes an IsArray. RecordField therefore asks
// for byte blocks first; in the other order each byte would become a number of its own.
template <>
struct IsByteBlock<::drovan::cDrList<std::uint8_t>> : std::true_type
{};

// Declared ahead because RecordField and RecordStructure call each other for nested structures.
template <class S>
void RecordStructure(const S& structure, SentDrovanMessage& sent);

// Fields are reached by address: a structure packed to 4 may hold a 64-bit word at an address that
// its type's own alignment forbids, so plain words are copied out rather than read in place.
template <class T>
void RecordField(const T* field, SentDrovanMessage& sent)
{
    // A nested structure adds its fields to the same record, at the place where it stands, with no
    // mark of where it begins or ends.
    if constexpr (std::is_base_of_v<::drovan::cSerializable, T>) {
        RecordStructure(*field, sent);
    } else if constexpr (std::is_same_v<T, ::drovan::cDrString16>) {
        sent.texts.emplace_back(field->View());
    } else if constexpr (IsByteBlock<T>::value) {
        sent.blocks.emplace_back(field->begin(), field->end());
    } else if constexpr (IsList<T>::value) {
        // The length is not recorded: a list of 5, 6 and 7 adds those three numbers, and an empty
        // list adds nothing.
        for (const auto& element : *field) {
            RecordField(&element, sent);
        }
    } else if constexpr (IsOwnedObject<T>::value) {
        // Only the presence of the object is kept, as 1 or 0, not its content.
        sent.numbers.push_back(field->object != nullptr ? 1 : 0);
    } else if constexpr (std::is_same_v<T, ::drovan::Guid>) {
        // The bytes are taken in memory order, so the block matches the structure as it is laid
        // out, not the printed form of a GUID.
        const auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(::drovan::Guid)>>(*field);
        sent.blocks.emplace_back(bytes.begin(), bytes.end());
    } else if constexpr (IsArray<T>::value) {
        for (const auto& element : *field) {
            RecordField(&element, sent);
        }
    } else {
        // A field of a type that no branch handles stops the build here instead of being recorded
        // wrongly; an enumeration is such a type.
        static_assert(std::is_integral_v<T>, "a field is a structure, a drovan member, a block or a word");
        // Through an untyped address: the copy may assume nothing of its alignment.
        const void* const address = field;
        T value{};
        std::memcpy(&value, address, sizeof(T));
        // Each word is widened to 64 bits, and a signed one keeps its sign: a 32-bit -1 is
        // recorded as 0xFFFFFFFFFFFFFFFF.
        sent.numbers.push_back(static_cast<std::uint64_t>(value));
    }
}

// The fields of every level, from the one below cSerializable up to S.
template <class S>
void RecordStructure(const S& structure, SentDrovanMessage& sent)
{
    // The recursion ends at the level whose base is cSerializable. For C derived from B derived
    // from cSerializable, the fields of B are recorded first, then those of C.
    if constexpr (!std::is_same_v<typename S::DrovanBase, ::drovan::cSerializable>) {
        RecordStructure<typename S::DrovanBase>(structure, sent);
    }
    // Fields gives a tuple of member pointers, and the comma fold visits them from left to right.
    // The record carries no field names, so this order is what tells one number from another.
    std::apply([&](auto... fields) { (RecordField(&(structure.*fields), sent), ...); }, S::Fields());
}

// The approval requests, whose handlers answer in their reply word.
using ApprovalRequests = StructureList<::drovan::cAntiMalwareVerdictApproverParams, ::drovan::cAPhishExPhishingDetect>;

// Writes the word into the structure's reply if its type id is that of an approval request, and
// leaves any other structure as it is.
void LeaveReply(::drovan::cSerializable& structure, std::uint32_t word) noexcept
{
    [&]<class... Requests>(StructureList<Requests...>) {
        // The id comparison is what makes the downcast valid. The fold stops at the first match,
        // so at most one reply is written.
        static_cast<void>(
            ((structure.GetTypeId() == Requests::TypeId ? (static_cast<Requests&>(structure).reply = word, true)
                                                        : false) ||
             ...));
    }(ApprovalRequests{});
}

// The switches and the record of sends, shared by the services, which may outlive the
// DrovanHost in a locator that goes after it.
class DrovanState
{
public:
    oxa::result_t GetRootAnswer() const noexcept
    {
        return m_getRootAnswer.load();
    }
    bool HandsOutRoot() const noexcept
    {
        return m_handsOutRoot.load();
    }
    // Sets both switches at once, so the latest call replaces the earlier one entirely: handing
    // out no root also clears a failure code set before.
    void SetGetRoot(oxa::result_t answer, bool handsOutRoot) noexcept
    {
        m_getRootAnswer = answer;
        m_handsOutRoot = handsOutRoot;
    }

    oxa::result_t GetMessengerAnswer() const noexcept
    {
        return m_getMessengerAnswer.load();
    }
    bool HandsOutMessenger() const noexcept
    {
        return m_handsOutMessenger.load();
    }
    void SetGetMessenger(oxa::result_t answer, bool handsOutMessenger) noexcept
    {
        m_getMessengerAnswer = answer;
        m_handsOutMessenger = handsOutMessenger;
    }

    error_t SendResult() const noexcept
    {
        return m_sendResult.load();
    }
    void SetSendResult(error_t code) noexcept
    {
        m_sendResult = code;
    }

    // Returns a copy taken under the lock, so the caller can use it while another thread sets a
    // new word.
    std::optional<std::uint32_t> ReplyWord() const
    {
        const std::lock_guard lock(m_mutex);
        return m_replyWord;
    }
    void SetReplyWord(std::optional<std::uint32_t> word)
    {
        const std::lock_guard lock(m_mutex);
        m_replyWord = word;
    }

    void Record(SentDrovanMessage sent)
    {
        const std::lock_guard lock(m_mutex);
        m_sent.push_back(std::move(sent));
    }
    // Copies the whole list under the lock; sends that arrive later do not change what the caller
    // holds.
    std::vector<SentDrovanMessage> Sent() const
    {
        const std::lock_guard lock(m_mutex);
        return m_sent;
    }

private:
    // The initial values describe a host that works: success codes, a root and a messenger handed
    // out, and no reply word.
    std::atomic<oxa::result_t> m_getRootAnswer{oxa::result::Ok};
    std::atomic<bool> m_handsOutRoot{true};
    std::atomic<oxa::result_t> m_getMessengerAnswer{oxa::result::Ok};
    std::atomic<bool> m_handsOutMessenger{true};
    std::atomic<error_t> m_sendResult{::drovan::error::Ok};
    // Guards the reply word and the list of sends; the switches above are atomic and need no lock.
    mutable std::mutex m_mutex;
    std::optional<std::uint32_t> m_replyWord;
    std::vector<SentDrovanMessage> m_sent;
};

using SharedState = std::shared_ptr<DrovanState>;

class RootProvider : public ::drovan::IDrovanRootProvider,
                     public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                     oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<::drovan::IDrovanRootProvider>;

    explicit RootProvider(SharedState state) : m_state(std::move(state))
    {}

    // The caller's pointer is cleared first, so it is null both on failure and when the host hands
    // out no root. In the latter case the code still reports success.
    oxa::result_t GetRoot(::drovan::cRoot** root) noexcept override
    {
        if (root == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *root = nullptr;
        const oxa::result_t answer = m_state->GetRootAnswer();
        if (oxa::Failed(answer)) {
            return answer;
        }
        // The root is the one instance of the process, passed as a plain pointer with no reference
        // counted.
        if (m_state->HandsOutRoot()) {
            *root = &DrovanRoot::Instance();
        }
        return answer;
    }

private:
    const SharedState m_state;
};

// Records each send and answers as it is told; its handlers change nothing but the reply word.
class Messenger final : public ::drovan::cMessenger
{
public:
    // Keeps a bare reference; the MessagingService that contains the messenger also holds the
    // shared state, so the state outlives it.
    explicit Messenger(DrovanState& state) : m_state(state)
    {}

    // Slots of both interfaces that the module never calls.
    void Reserved0() noexcept override
    {}
    void Reserved1() noexcept override
    {}
    void Reserved2() noexcept override
    {}
    void Reserved3() noexcept override
    {}
    void Reserved4() noexcept override
    {}
    void Reserved5() noexcept override
    {}
    void Reserved6() noexcept override
    {}
    void Reserved7() noexcept override
    {}
    void Reserved8() noexcept override
    {}
    void Reserved9() noexcept override
    {}
    void Reserved10() noexcept override
    {}
    void Reserved11() noexcept override
    {}
    void Reserved12() noexcept override
    {}
    void Reserved13() noexcept override
    {}
    void Reserved14() noexcept override
    {}
    void Reserved15() noexcept override
    {}
    void Reserved16() noexcept override
    {}
    void Reserved17() noexcept override
    {}
    void Reserved18() noexcept override
    {}
    void Reserved19() noexcept override
    {}
    void Reserved20() noexcept override
    {}
    void Reserved21() noexcept override
    {}
    void Reserved22() noexcept override
    {}
    void Reserved23() noexcept override
    {}
    void Reserved24() noexcept override
    {}
    void Reserved25() noexcept override
    {}
    void Reserved26() noexcept override
    {}
    void Reserved27() noexcept override
    {}

    error_t SendMessage(std::uint32_t messageClass, std::uint32_t messageId, std::uint32_t flags,
                        ::drovan::cSerializable* structure, std::uint32_t timeout) noexcept override
    {
        // Only a send with a structure, the expected flags and an endless wait is accepted. A
        // refused send is not recorded.
        if (structure == nullptr || flags != ::drovan::SendFlags || timeout != ::drovan::SendWaitForever) {
            return ::drovan::error::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&]() -> error_t {
            SentDrovanMessage sent;
            sent.messageClass = messageClass;
            sent.messageId = messageId;
            sent.typeId = structure->GetTypeId();
            // The static type is just cSerializable, so the id from the structure chooses S, and
            // the cast relies on that id being truthful.
            const bool known = VisitStructureType(
                sent.typeId, [&]<class S>() { RecordStructure(static_cast<const S&>(*structure), sent); });
            // An id outside the known structures leaves `sent` unfinished, and it is dropped
            // without being recorded.
            if (!known) {
                return ::drovan::error::InvalidArgument;
            }
            // Recorded before the reply is written, so the record shows the reply word as the
            // module sent it. It also comes before the result is read, so a send answered with a
            // failure is in the list too.
            m_state.Record(std::move(sent));
            // Without a word set, the structure goes back to the module unchanged.
            if (const std::optional<std::uint32_t> word = m_state.ReplyWord()) {
                LeaveReply(*structure, *word);
            }
            return m_state.SendResult();
        });
    }

private:
    DrovanState& m_state;
};

class MessagingService : public ::drovan::IDrovanMessaging,
                         public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                         oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<::drovan::IDrovanMessaging>;

    // The messenger is built from the state pointer, which works because m_state is declared
    // before m_messenger; swapping the two members would dereference a pointer not yet set.
    explicit MessagingService(SharedState state) : m_state(std::move(state)), m_messenger(*m_state)
    {}

    // Works like GetRoot, except that the messenger is a member of this service, so the pointer
    // handed out is good only while the service lives.
    oxa::result_t GetMessenger(::drovan::cMessenger** messenger) noexcept override
    {
        if (messenger == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *messenger = nullptr;
        const oxa::result_t answer = m_state->GetMessengerAnswer();
        if (oxa::Failed(answer)) {
            return answer;
        }
        if (m_state->HandsOutMessenger()) {
            *messenger = &m_messenger;
        }
        return answer;
    }

private:
    const SharedState m_state;
    Messenger m_messenger;
};

} // namespace

class DrovanHost::Services
{
public:
    // The state is made first and given to both services, each of which keeps a share of it. The
    // order of the members below must stay as it is for this to hold.
    Services()
        : m_state(std::make_shared<DrovanState>()),
          m_provider(oxa::CreateObject<::drovan::IDrovanRootProvider, RootProvider>(nullptr, m_state)),
          m_messaging(oxa::CreateObject<::drovan::IDrovanMessaging, MessagingService>(nullptr, m_state))
    {}

    DrovanState& State() const noexcept
    {
        return *m_state;
    }
    ::drovan::IDrovanRootProvider* Provider() const noexcept
    {
        return m_provider.Get();
    }
    ::drovan::IDrovanMessaging* Messaging() const noexcept
    {
        return m_messaging.Get();
    }

private:
    const SharedState m_state;
    const oxa::objptr_t<::drovan::IDrovanRootProvider> m_provider;
    const oxa::objptr_t<::drovan::IDrovanMessaging> m_messaging;
};

DrovanHost::DrovanHost(ServiceLocator& locator) : m_services(std::make_unique<Services>())
{
    // The root is shared by the whole process, so the reset clears what an earlier DrovanHost left
    // in it, and would do the same to one that is still alive.
    DrovanRoot::Instance().Reset();
    locator.Publish<::drovan::IDrovanRootProvider>(m_services->Provider());
    locator.Publish<::drovan::IDrovanMessaging>(m_services->Messaging());
    // The structures that the root builds and copies run the host's own copy of the drovan code,
    // which reaches the root through this binary's global root, as a module's reaches it through
    // its own. A locator of its own leaves no trace in the caller's.
    ServiceLocator own;
    // The state is new and its switches are at their initial values, so the provider hands out the
    // root here. The failures a caller can set come after this constructor.
    own.Publish<::drovan::IDrovanRootProvider>(m_services->Provider());
    helpers::drovan::InitializeGlobalRoot(&own);
}

// Defined here because Services is a complete type only in this file, and the unique_ptr needs
// that to delete it. Nothing is withdrawn from the locator.
DrovanHost::~DrovanHost() = default;

// Read from the process-wide root, so the count covers all users of that root, not only this
// object's.
std::size_t DrovanHost::LiveBlocks() const
{
    return DrovanRoot::Instance().LiveBlocks();
}

std::uint32_t DrovanHost::HeapRequests() const
{
    return DrovanRoot::Instance().HeapRequests();
}

std::uint32_t DrovanHost::LastHeapRequestSize() const
{
    return DrovanRoot::Instance().LastHeapRequestSize();
}

void DrovanHost::FailHeapRequest(std::uint32_t nth)
{
    DrovanRoot::Instance().FailHeapRequest(nth);
}

// The flag stays true so that a success code brings the root back: FailGetRoot(oxa::result::Ok)
// undoes both an earlier failure and HandOutNoRoot.
void DrovanHost::FailGetRoot(oxa::result_t code)
{
    m_services->State().SetGetRoot(code, true);
}

void DrovanHost::HandOutNoRoot()
{
    m_services->State().SetGetRoot(oxa::result::Ok, false);
}

void DrovanHost::FailResolve(::drovan::error_t code)
{
    DrovanRoot::Instance().FailResolve(code);
}

void DrovanHost::FailGetMessenger(oxa::result_t code)
{
    m_services->State().SetGetMessenger(code, true);
}

// Success with a null messenger, a case the module has to tell apart from a failure code.
void DrovanHost::HandOutNoMessenger()
{
    m_services->State().SetGetMessenger(oxa::result::Ok, false);
}

// Changes only the answer; sends are still recorded and approval requests still get their reply
// word.
void DrovanHost::SetSendResult(::drovan::error_t code)
{
    m_services->State().SetSendResult(code);
}

// An empty optional stops replies from being written. A word of 0 is still a word and is written.
void DrovanHost::SetReplyWord(std::optional<std::uint32_t> word)
{
    m_services->State().SetReplyWord(word);
}

std::vector<SentDrovanMessage> DrovanHost::Sent() const
{
    return m_services->State().Sent();
}

} // namespace wz::host
