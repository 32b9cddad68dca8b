/*
 * Gets an analyzer in two steps: the factory from the locator, then a synchronous or asynchronous
 * analyzer from that factory in the requested mode. Both steps pass through one helper that turns
 * a failure code, or a success without an object, into an exception, so callers need no null
 * check. The factory reference is held only during the call.
 */
#include "facade_desktop/categorization/cloud/wcc_analyzers.h"

#include "internal/oxa/exception.h"

#include <source_location>

namespace wz::categorization::web_content_categorizer_facade::internal {
namespace {

namespace wcc = url_reputation::wcc;

// What `hand(out)` handed out: a failure, or success with nothing, throws where the caller stands.
template <class I, class Hand>
oxa::objptr_t<I> Received(Hand&& hand, std::source_location where)
{
    oxa::objptr_t<I> received;
    oxa::result_t code = hand(received);
    // Folds the second kind of failure into the first: success with a null pointer becomes
    // NotFound, while a call that failed keeps its own code.
    if (oxa::Succeeded(code) && !received) {
        code = oxa::result::NotFound;
    }
    if (oxa::Failed(code)) {
        // A failed call hands out no reference, whatever it left in the pointer.
        received.Detach();
        throw oxa::CheckResultFailedException(code, {}, where);
    }
    return received;
}

oxa::objptr_t<wcc::ICloudAnalyzerFactory> Factory(oxa::IServiceLocator* locator, std::source_location where)
{
    // Checked here because the lambda below dereferences the locator.
    oxa::Check(locator != nullptr, where);
    return Received<wcc::ICloudAnalyzerFactory>(
        [&](auto& factory) { return locator->GetService(wcc::ICloudAnalyzerFactory::Iid, 0, factory.ReceiveObject()); },
        where);
}

} // namespace

oxa::objptr_t<wcc::ICloudAnalyzer> MakeWccAnalyzer(oxa::IServiceLocator* locator, url_reputation::AnalyzerMode mode)
{
    // Captured here and passed down, since current() names the function that evaluates it; inside
    // the shared helper the exception could not tell the two makers apart.
    const auto where = std::source_location::current();
    const auto factory = Factory(locator, where);
    return Received<wcc::ICloudAnalyzer>(
        [&](auto& analyzer) { return factory->CreateAnalyzer(mode, analyzer.Receive()); }, where);
}

oxa::objptr_t<wcc::ICloudAnalyzerAsync> MakeWccAsyncAnalyzer(oxa::IServiceLocator* locator,
                                                             url_reputation::AnalyzerMode mode)
{
    const auto where = std::source_location::current();
    const auto factory = Factory(locator, where);
    return Received<wcc::ICloudAnalyzerAsync>(
        [&](auto& analyzer) { return factory->CreateAsyncAnalyzer(mode, analyzer.Receive()); }, where);
}

} // namespace wz::categorization::web_content_categorizer_facade::internal
