#include "internal/helpers/text/file_name.h"

namespace wz::helpers {

oxa::string16_t FileNameOf(const oxa::string16_t& path)
{
    for (auto end = path.size(); end > 0; --end) {
        if (path[end - 1] == u'\\' || path[end - 1] == u'/') {
            return path.substr(end);
        }
    }
    if (path.size() >= 2 && path[1] == u':') {
        return path.substr(2);
    }
    return path;
}

} // namespace wz::helpers
