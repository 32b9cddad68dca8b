#include "facade_desktop/anti_banner/blocker/verdict_mapping.h"

#include <string_view>

namespace wz::anti_banner {
namespace {

using anti_banner_facade::Verdict;
using anti_banner_facade::VerdictReason;
using anti_banner_facade::VerdictSource;

constexpr std::string_view ImagePrefix = "image/";
constexpr std::string_view VideoPrefix = "video/";
constexpr std::string_view AudioPrefix = "audio/";
constexpr std::string_view Stylesheet = "text/css";
constexpr std::string_view Script = "text/javascript";
constexpr std::string_view FontMark = "/x-font";

} // namespace

ContentType ContentTypeOf(const oxa::string8_t& contentType) noexcept
{
    const std::string_view value = contentType.view();
    if (value.starts_with(ImagePrefix)) {
        return ContentType::Image;
    }
    if (value.starts_with(VideoPrefix) || value.starts_with(AudioPrefix)) {
        return ContentType::Media;
    }
    if (value == Stylesheet) {
        return ContentType::Stylesheet;
    }
    if (value == Script) {
        return ContentType::Script;
    }
    if (value.find(FontMark) != std::string_view::npos) {
        return ContentType::Font;
    }
    return ContentType::Unknown;
}

Verdict VerdictOf(UrlVerdict verdict) noexcept
{
    switch (verdict) {
    case UrlVerdict::FoundInBlackList:
        return {VerdictSource::DataBase, VerdictReason::BlackRequestUrl};
    case UrlVerdict::FoundInWhiteList:
        return {VerdictSource::DataBase, VerdictReason::WhiteRequestUrl};
    case UrlVerdict::BelongsToWhitePage:
        return {VerdictSource::DataBase, VerdictReason::WhiteWebPage};
    case UrlVerdict::BelongsToPartnerPage:
        return {VerdictSource::DataBase, VerdictReason::PartnerWebPage};
    case UrlVerdict::NotFound:
        break;
    }
    return {};
}

} // namespace wz::anti_banner
