#include "facade_desktop/common/http_transformer/http_transformer_factories.h"

#include "facade_desktop/common/http_transformer/transformer_factories.h"
#include "internal/oxa/object_base.h"
#include "wz/http_transformer/transformer_factories.h"

namespace wz::http_transformer {

oxa::result_t GetTransformerFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory)
{
    if (classId == Utf8TransformerFactoryClassId) {
        return oxa::GetClassObjectFactory<Utf8TransformerFactory>(locator, factory);
    }
    if (classId == Utf8PersonalInfoTransformerFactoryClassId) {
        return oxa::GetClassObjectFactory<Utf8PersonalInfoTransformerFactory>(locator, factory);
    }
    if (classId == UrlEncodingTransformerFactoryClassId) {
        return oxa::GetClassObjectFactory<UrlEncodingTransformerFactory>(locator, factory);
    }
    *factory = nullptr;
    return oxa::result::NotImplemented;
}

} // namespace wz::http_transformer
