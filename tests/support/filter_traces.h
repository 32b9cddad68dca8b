// How the HTTP filter tests read what the module traced: the records of the host's tracer that
// contain a part, each as its level, a blank and its text without the prefix that names the filter
// (what stands before the record's tab). One thread; the tracer must outlive the call.
#pragma once

#include "host/tracer.h"

#include <string>
#include <vector>

namespace wz::test {

inline std::vector<std::string> UnprefixedTraces(const host::Tracer& tracer, const std::string& part)
{
    std::vector<std::string> found;
    for (const host::TraceRecord& record : tracer.Records()) {
        if (record.text.find(part) == std::string::npos) {
            continue;
        }
        const auto tab = record.text.find('\t');
        found.push_back(std::to_string(record.level) + " " +
                        (tab == std::string::npos ? record.text : record.text.substr(tab + 1)));
    }
    return found;
}

} // namespace wz::test
