// What a fake approver of the filter tests answers: an approval unless told to refuse or to fail,
// with each question kept as the text the fake makes of it. Any thread.
#pragma once

#include "oxa/result.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wz::test {

class ScriptedApproval
{
public:
    // Keeps `question`; answers the failure, or success with `approved` set.
    oxa::result_t Ask(std::string question, bool& approved)
    {
        const std::lock_guard lock(m_mutex);
        m_questions.push_back(std::move(question));
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        approved = m_approve;
        return oxa::result::Ok;
    }

    void Answer(bool approve, oxa::result_t failure = oxa::result::Ok)
    {
        const std::lock_guard lock(m_mutex);
        m_approve = approve;
        m_failure = failure;
    }
    std::vector<std::string> Questions() const
    {
        const std::lock_guard lock(m_mutex);
        return m_questions;
    }

private:
    mutable std::mutex m_mutex;
    bool m_approve = true;
    oxa::result_t m_failure = oxa::result::Ok;
    std::vector<std::string> m_questions;
};

} // namespace wz::test
