// The host's drovan framework, as far as the module meets it: the root provider (0xEF9425BB)
// and the messaging service (0x4B789BEE), published in a locator.
//
// The root is one object for the whole process, since the module keeps its address for good; a
// DrovanHost resets its switches and counters when it is made. The root's heap counts its live
// blocks and can fail a chosen request; its type registry knows every drovan structure of
// include/drovan/, the host's own types among them (drovan/host_types.h), and creates, copies,
// resets and frees them; those without a default constructor it only frees. It resolves three
// routines: AssignTextWithCodePage (code page Utf16 copied as it is, Text8 read as UTF-8 with
// U+FFFD for each invalid byte), InitDateTime (stores 0) and the text comparison (0 for equal
// texts, a negative code otherwise).
//
// The messenger records every send (class, ID, type and the structure's fields) in host memory,
// outside the drovan heap, so that the record outlives the structure. By default a send answers
// 0 and changes nothing; it can be told which code to answer and which reply word to leave in an
// approval request. Any thread may use the services and the inspection members at once.
#pragma once

#include "drovan/types.h"
#include "host/service_locator.h"
#include "oxa/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wz::host {

// One send, as the messenger saw it. The structure's fields are walked in layout order, bases
// first; embedded structures and list elements are walked in place (a list of bytes is recorded
// as one block), the header words left out.
struct SentDrovanMessage
{
    std::uint32_t messageClass = 0;
    std::uint32_t messageId = 0;
    ::drovan::type_id_t typeId = 0;
    // Every string, as UTF-16.
    std::vector<std::u16string> texts;
    // Every word, byte and date-time, widened, the words of a block of words one by one; an
    // owned object pointer counts as 1 or 0.
    std::vector<std::uint64_t> numbers;
    // Every GUID (in its stored byte order), digest and other block of bytes, a list of bytes as
    // one block.
    std::vector<std::vector<std::uint8_t>> blocks;
};

class DrovanHost
{
public:
    // Publishes the root provider and the messaging service in `locator`; they live as long as
    // someone holds them, this object or the locator. Resets the root's counters and switches and
    // makes it this binary's global root, through which the structures that the root builds and
    // copies reach it.
    explicit DrovanHost(ServiceLocator& locator);
    ~DrovanHost();
    DrovanHost(const DrovanHost&) = delete;
    DrovanHost& operator=(const DrovanHost&) = delete;

    // Heap blocks (strings, lists, objects the root made) not freed yet.
    std::size_t LiveBlocks() const;
    // Heap requests (Alloc, Realloc and the allocations of CreateObject and CopyObject) since
    // this object was made.
    std::uint32_t HeapRequests() const;
    // The bytes that the last of those requests asked for, granted or not; 0 before any.
    std::uint32_t LastHeapRequestSize() const;
    // The `nth` heap request from now (1 is the next) answers 0x80000041; 0 fails none.
    void FailHeapRequest(std::uint32_t nth);

    // GetRoot answers `code`, with the root unless it is a failure; 0 works as before.
    void FailGetRoot(oxa::result_t code);
    // GetRoot succeeds and hands out no root, until the next FailGetRoot.
    void HandOutNoRoot();
    // ResolveExport answers `code` (0 resolves again).
    void FailResolve(::drovan::error_t code);

    // GetMessenger answers `code`, with the messenger unless it is a failure.
    void FailGetMessenger(oxa::result_t code);
    // GetMessenger succeeds and hands out no messenger, until the next FailGetMessenger.
    void HandOutNoMessenger();
    // What every send answers from now.
    void SetSendResult(::drovan::error_t code);
    // The reply word that a send leaves in an approval request; none leaves it as it was.
    void SetReplyWord(std::optional<std::uint32_t> word);
    std::vector<SentDrovanMessage> Sent() const;

private:
    class Services;
    std::unique_ptr<Services> m_services;
};

} // namespace wz::host
