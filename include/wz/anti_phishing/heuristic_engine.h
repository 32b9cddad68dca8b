// The heuristic anti-phishing engine: a component module of its own, which the host keeps in its
// storage or as a file and the module loads at run time. It judges a page's body or a mail
// message's parts and names the site that they imitate. Every call answers a result code,
// negative on failure, and every object comes with one reference. An engine session belongs to
// one page or one message; a mail session may be called from two threads.
#pragma once

#include "oxa/io.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>

namespace wz::services::anti_phishing::heuristic {

// Asked of the engine module's oxaGetObjectFactory (oxa/module.h): its CreateInstance with
// IAntiPhishingServiceFactory::Iid gives the engine's service factory.
inline constexpr oxa::clsid_t EngineServiceFactoryClassId = 0xD0FFBC1E;

// How hard the engine looks: 1 to 3.
using ProtectionLevel = std::uint32_t;

struct HeaderField
{
    oxa::string8_t name;
    oxa::string8_t value;
};

using HeaderList = oxa::types::vector_t<HeaderField>;

struct ByteRange
{
    const std::uint8_t* begin = nullptr;
    const std::uint8_t* end = nullptr;
};

// The engine's verdict word: a non-zero low byte means phishing; the high byte is the engine's.
inline constexpr std::uint16_t PhishingVerdictMask = 0x00FF;

struct IHttpSession : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xAE565BA6;

    // Slot 3: the next piece of the page's body. The engine finds a text across pieces.
    virtual oxa::result_t AppendData(const ByteRange* chunk) noexcept = 0;
    virtual oxa::result_t GetVerdict(std::uint16_t* verdict) noexcept = 0;
    // Slot 5: what the engine knows of its detection.
    virtual oxa::result_t GetVerdictDetails(anti_phishing_facade::HeuristicVerdictInfo* details) noexcept = 0;
};

struct IMailSession : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x681D3C0A;

    // Slot 3: a body part in UTF-8; `charset` names what it was before conversion.
    virtual oxa::result_t AppendBody(const char* charset, oxa::IIO* body) noexcept = 0;
    // Slot 4: the subject line.
    virtual oxa::result_t AppendSubject(const char* subject) noexcept = 0;
    // Slot 5: a header field of the message and its part number.
    virtual oxa::result_t AppendHeader(const char* name, const char* value, std::uint32_t part) noexcept = 0;
    // Slot 6: a URL that the message holds; `ignored` 1 when the engine takes no account of it
    // (a site that it trusts), so that the URL stays out of the heuristic statistics.
    virtual oxa::result_t AddUrl(const char* url, std::uint8_t* ignored) noexcept = 0;
    // Slot 7: the sender's address.
    virtual oxa::result_t SetObjectOrigin(const char* sender) noexcept = 0;
    // Slot 8: the name of an attachment.
    virtual oxa::result_t AppendAttachmentName(const char* name) noexcept = 0;
    virtual oxa::result_t GetVerdict(std::uint16_t* verdict) noexcept = 0;
    virtual oxa::result_t GetVerdictDetails(anti_phishing_facade::HeuristicVerdictInfo* details) noexcept = 0;
};

struct IHttpSessionFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x6C5E6D58;

    // Slot 3: a session for the page at `url`, with the response's header fields.
    virtual oxa::result_t CreateSession(const ProtectionLevel* level, const char* url, const HeaderList* headers,
                                        IHttpSession** session) noexcept = 0;
    // Slot 4: as slot 3, with the engine's own options.
    virtual oxa::result_t CreateSessionWithOptions(const ProtectionLevel* level, const char* url,
                                                   const HeaderList* headers, std::uint32_t options,
                                                   IHttpSession** session) noexcept = 0;
};

struct IMailSessionFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x85A13322;

    virtual oxa::result_t CreateSession(const ProtectionLevel* level, IMailSession** session) noexcept = 0;
};

struct IAntiPhishingService : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x6906D2F3;

    virtual oxa::result_t GetHttpSessionFactory(IHttpSessionFactory** factory) noexcept = 0;
    virtual oxa::result_t GetMailSessionFactory(IMailSessionFactory** factory) noexcept = 0;
};

struct IAntiPhishingServiceFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xF785F72C;

    // Slot 3: an engine over the unpacked database `database`.
    virtual oxa::result_t CreateService(oxa::IIO* database, IAntiPhishingService** service) noexcept = 0;
};

} // namespace wz::services::anti_phishing::heuristic
