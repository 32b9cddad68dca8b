#include "host/http_headers.h"

#include "host/ascii.h"
#include "internal/oxa/boundary.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace wz::host {

namespace http = traffic_processing::protocollers::http;

namespace {

oxa::string8_t Text(std::string_view text)
{
    return oxa::string8_t(text);
}

std::string Copy(const oxa::string8_t& text)
{
    return std::string(text.view());
}

} // namespace

template <class I>
oxa::result_t HeaderFieldsBase<I>::SetField(const oxa::string8_t& name, const oxa::string8_t& value) noexcept
{
    return oxa::AtBoundarySilently([&] {
        const std::lock_guard lock(m_mutex);
        if (m_sent) {
            return oxa::result::InvalidState;
        }
        const auto first = std::find_if(m_fields.begin(), m_fields.end(), [&](const HeaderField& field) {
            return EqualIgnoringAsciiCase(field.name, name.view());
        });
        if (first == m_fields.end()) {
            m_fields.push_back({Copy(name), Copy(value)});
            return oxa::result::Ok;
        }
        // The field keeps the place of its first occurrence; the others go.
        *first = {Copy(name), Copy(value)};
        m_fields.erase(
            std::remove_if(std::next(first), m_fields.end(),
                           [&](const HeaderField& field) { return EqualIgnoringAsciiCase(field.name, name.view()); }),
            m_fields.end());
        return oxa::result::Ok;
    });
}

template <class I>
oxa::result_t HeaderFieldsBase<I>::RemoveField(const oxa::string8_t& name) noexcept
{
    const std::lock_guard lock(m_mutex);
    if (m_sent) {
        return oxa::result::InvalidState;
    }
    const auto kept = std::remove_if(m_fields.begin(), m_fields.end(), [&](const HeaderField& field) {
        return EqualIgnoringAsciiCase(field.name, name.view());
    });
    if (kept == m_fields.end()) {
        return oxa::result::NotFound;
    }
    m_fields.erase(kept, m_fields.end());
    return oxa::result::Ok;
}

template <class I>
oxa::result_t HeaderFieldsBase<I>::GetField(const oxa::string8_t& name, oxa::string8_t* value) noexcept
{
    if (value == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundarySilently([&] {
        const std::lock_guard lock(m_mutex);
        const std::string* found = FindField(m_fields, name.view());
        if (found == nullptr) {
            return oxa::result::NotFound;
        }
        *value = Text(*found);
        return oxa::result::Ok;
    });
}

template class HeaderFieldsBase<http::IRequestMessageHeader>;
template class HeaderFieldsBase<http::IResponseMessageHeader>;

RequestHeader::RequestHeader(RequestLine line, HeaderFields fields)
    : HeaderFieldsBase(std::move(fields)), m_line(std::move(line))
{}

oxa::result_t RequestHeader::GetRequestLine(wz::helpers::SessionInformation* line) noexcept
{
    if (line == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundarySilently([&] {
        const std::lock_guard lock(m_mutex);
        wz::helpers::SessionInformation filled{Text(m_line.target), Text(m_line.method), Text(m_line.version)};
        *line = std::move(filled);
    });
}

oxa::result_t RequestHeader::SetRequestLine(const wz::helpers::SessionInformation& line) noexcept
{
    return oxa::AtBoundarySilently([&] {
        const std::lock_guard lock(m_mutex);
        if (m_sent) {
            return oxa::result::InvalidState;
        }
        m_line = {Copy(line.target), Copy(line.method), Copy(line.version)};
        return oxa::result::Ok;
    });
}

HttpMessageText RequestHeader::Send()
{
    const std::lock_guard lock(m_mutex);
    m_sent = true;
    return {m_line.method + ' ' + m_line.target + ' ' + m_line.version, m_fields, {}};
}

ResponseHeader::ResponseHeader(ResponseLine line, HeaderFields fields)
    : HeaderFieldsBase(std::move(fields)), m_line(std::move(line))
{}

oxa::result_t ResponseHeader::GetStatusLine(http::StatusLine* line) noexcept
{
    if (line == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundarySilently([&] {
        http::StatusLine filled{Text(m_line.version), m_line.statusCode, Text(m_line.reason)};
        *line = std::move(filled);
    });
}

HttpMessageText ResponseHeader::Send()
{
    const std::lock_guard lock(m_mutex);
    m_sent = true;
    return {m_line.version + ' ' + std::to_string(m_line.statusCode) + ' ' + m_line.reason, m_fields, {}};
}

} // namespace wz::host
