#include "host/ui/LangUIText.h"

#include "engine/core/Node.h"
#include "engine/ui/Text.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(LangUIText, "LangUIText") {
    t.Base<engine::Behaviour>().Component();
    t.Field("module", &LangUIText::module);
    t.Field("index", &LangUIText::index);
}

void LangUIText::Awake() {
    auto* langtext = GetNode()->GetComponent<engine::Text>();
    if (!langtext || module.empty()) return;
    engine::Value text = Util::InvokeLuaFunction<engine::Value>(langMETHOD_NAME, module, index);
    if (text.IsString()) langtext->SetText(text.AsString());
}

}  // namespace host
