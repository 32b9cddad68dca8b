// What the component tests' hosts of the anti-malware and anti-phishing facades share: the host's
// process table with the one client process that the statistics records describe, the module's
// reputation analyzer factory published in the test's locator, and the texts the module traced at
// one level. The test's thread; the locator and the tracer must outlive the calls.
#pragma once

#include "facade_desktop/url_reputation/cloud_analyzer_factories.h"
#include "host/process_monitor.h"
#include "host/service_locator.h"
#include "host/tracer.h"
#include "internal/oxa/object_client.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wz::tests {

// A table of one process, `image` of `fileSize` bytes, whose image hash is the bytes 1, 2, ...
inline std::shared_ptr<const host::ProcessTable> ClientProcessTable(std::uint32_t processId, std::u16string image,
                                                                    std::uint64_t fileSize)
{
    host::ProcessRecord client;
    client.processId = processId;
    client.uniqueId = 0x10000 + processId;
    client.imageFileName = std::move(image);
    client.imageFileSize = fileSize;
    for (std::size_t i = 0; i < client.imageFileHash.size(); ++i) {
        client.imageFileHash[i] = static_cast<std::uint8_t>(i + 1);
    }
    return std::make_shared<const host::ProcessTable>(host::ProcessTable{client});
}

// Publishes in `locator` the reputation analyzer factory, made as the class table makes it.
inline void PublishReputationFactory(host::ServiceLocator& locator)
{
    namespace reputation = url_reputation::reputation;
    oxa::objptr_t<oxa::IObjectFactory> classFactory;
    ASSERT_EQ(
        url_reputation::GetObjectFactory(&locator, reputation::CloudAnalyzerFactoryClassId, classFactory.Receive()),
        oxa::result::Ok);
    const auto factory = oxa::CreateInstance<reputation::ICloudAnalyzerFactory>(classFactory.Get(), &locator);
    locator.Publish<reputation::ICloudAnalyzerFactory>(factory.Get());
}

// The texts of the records at `level`, in order.
inline std::vector<std::string> TracesAt(const host::Tracer& tracer, std::uint32_t level)
{
    std::vector<std::string> texts;
    for (const auto& record : tracer.Records()) {
        if (record.level == level) {
            texts.push_back(record.text);
        }
    }
    return texts;
}

} // namespace wz::tests
