/*
 * Maps a stable source number to a facade source mask, has the facade's factory make a categorizer
 * for it and wraps that in a UrlCategorizer. The facade's factory is fetched once, in the
 * constructor, where a failure leaves as an exception; CreateUrlCategorizer throws only inside
 * oxa::AtBoundary and so returns a result code. Both calls into the facade keep one order: receive
 * into an empty pointer, detach and throw on a failure code, then check that a success did give an
 * object.
 */
#include "facade_desktop/categorization/stable_facade/url_categorizer_factory.h"

#include "facade_desktop/categorization/stable_facade/categorization_events_dummy.h"
#include "facade_desktop/categorization/stable_facade/url_categorizer.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"

#include <array>
#include <utility>

namespace wz::web_content_categorizer::stable_facade {
namespace {

namespace facade = wz::categorization::web_content_categorizer_facade;

// No source: the facade refuses it.
constexpr std::uint32_t NoSource = 0;

// The facade's source mask of each stable source, by its number.
constexpr std::array<std::uint32_t, 5> SourceMasks{
    facade::source::Local,
    facade::source::CloudCache,
    facade::source::Cloud,
    facade::source::Local | facade::source::CloudCache,
    facade::source::Local | facade::source::Cloud,
};

// Source 3 gives Local | CloudCache; 5 and above give NoSource. The number is unsigned, so the one
// comparison covers the whole range.
std::uint32_t SourceMaskOf(std::uint32_t source) noexcept
{
    return source < SourceMasks.size() ? SourceMasks[source] : NoSource;
}

oxa::objptr_t<facade::IUrlCategorizerFactory2> FacadeFactoryOf(oxa::IServiceLocator* locator)
{
    const auto categorizer = oxa::GetInterface<facade::IWebContentCategorizer2>(locator);
    oxa::objptr_t<facade::IUrlCategorizerFactory2> factory;
    if (const oxa::result_t code = categorizer->GetUrlCategorizerFactory(factory.Receive()); oxa::Failed(code)) {
        // A failed call hands out no reference, whatever it left in the pointer.
        factory.Detach();
        throw oxa::CheckResultFailedException(code);
    }
    // A success code with a null pointer stops here, so CreateUrlCategorizer can use m_facade
    // without a test of its own.
    oxa::Check(static_cast<bool>(factory));
    return factory;
}

} // namespace

UrlCategorizerFactory::UrlCategorizerFactory(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_facade(FacadeFactoryOf(locator))
{}

oxa::result_t UrlCategorizerFactory::CreateUrlCategorizer(const std::uint32_t& source,
                                                          IUrlCategorizer** categorizer) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // The caller's pointer must come in empty: it is overwritten below without a release, so a
        // reference held in it would be lost.
        oxa::Check(categorizer != nullptr && *categorizer == nullptr);
        oxa::objptr_t<facade::IUrlCategorizer2> made;
        {
            // The inner block drops this function's reference to the events object before the
            // wrapper is made.
            const auto events = oxa::CreateObject<facade::ICategorizationEvents2, CategorizationEventsDummy>(Locator());
            if (const oxa::result_t code =
                    m_facade->CreateUrlCategorizer(SourceMaskOf(source), events.Get(), made.Receive());
                oxa::Failed(code)) {
                made.Detach();
                throw oxa::CheckResultFailedException(code);
            }
        }
        // The caller's pointer is written last, so that a failure at any step leaves it null;
        // Detach then passes the one reference on to the caller.
        oxa::Check(static_cast<bool>(made));
        *categorizer =
            oxa::CreateObject<IUrlCategorizer, UrlCategorizer>(Locator(), Locator(), std::move(made)).Detach();
    });
}

} // namespace wz::web_content_categorizer::stable_facade
