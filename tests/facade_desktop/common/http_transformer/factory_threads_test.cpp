// One factory called from many host threads at once: settings replaced and read while messages
// ask for transformers. Each caller sees one whole list, never a mix.
#include "transformer_test_host.h"
#include "wz/http_transformer/transformer_factories.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace wz::tests;
namespace http_transformer = wz::http_transformer;

http_transformer::SupportedContentTypes OneType(const char* type, const char* subtype)
{
    http_transformer::SupportedContentTypes types;
    http_transformer::SupportedContentType item{type, {}};
    item.subtypes.push_back(subtype);
    types.push_back(std::move(item));
    return types;
}

bool IsOneType(const http_transformer::SupportedContentTypes& types, const char* type, const char* subtype)
{
    return types.size() == 1 && types[0].type == type && types[0].subtypes.size() == 1 &&
           types[0].subtypes[0] == subtype;
}

TEST(TransformerFactoryThreads, SettingsAndCreationsRaceWithoutTearing)
{
    constexpr int Rounds = 200;
    TransformerHost host;
    const auto factory = host.Make(http_transformer::Utf8TransformerFactoryClassId);
    const auto settings = oxa::query_interface_cast<http_transformer::IUtf8TransformerSettings>(factory.Get());
    const auto html = OneType("text", "html");
    const auto json = OneType("application", "json");
    ASSERT_EQ(settings->SetSettings(&html), oxa::result::Ok);

    std::atomic<int> faults{0};
    {
        std::vector<std::jthread> threads;
        threads.emplace_back([&] {
            for (int round = 0; round < Rounds; ++round) {
                faults += settings->SetSettings(round % 2 == 0 ? &json : &html) == oxa::result::Ok ? 0 : 1;
            }
        });
        threads.emplace_back([&] {
            for (int round = 0; round < Rounds; ++round) {
                http_transformer::SupportedContentTypes seen;
                const bool whole = settings->GetSettings(&seen) == oxa::result::Ok &&
                                   (IsOneType(seen, "text", "html") || IsOneType(seen, "application", "json"));
                faults += whole ? 0 : 1;
            }
        });
        for (int creator = 0; creator < 2; ++creator) {
            threads.emplace_back([&] {
                FakeHeader header{{"Content-Type", "text/html; charset=windows-1251"}};
                for (int round = 0; round < Rounds; ++round) {
                    const Created created = CreateForRequest(*factory, "http://threads.example.com/", header);
                    if (created.result == pipeline::UnsupportedContentType) {
                        continue;
                    }
                    const bool converts =
                        created.result == oxa::result::Ok &&
                        Transform(*created.transformer, BytesOf("\xCF\xF0")).output == BytesOf("\xD0\x9F\xD1\x80");
                    faults += converts ? 0 : 1;
                }
            });
        }
    }
    EXPECT_EQ(faults.load(), 0);
}

} // namespace
