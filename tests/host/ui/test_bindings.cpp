#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/core/TypeRegistry.h"
#include "engine/lua/LuaAnnotations.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"

namespace {

// What scripts see of the UI's host types: "name" an operation, "name=" a writable property,
// "name:" a read-only one.
const std::pair<const char*, const char*> kSurface[] = {
    {"DepthGameMgr",
     "Initialize Adjust ScreenSize: ScreenScale: Native: UIRoot: UIBackground: UIModule: "
     "UIWindow: UIPopup: UIEffect: UIInfo: UIGuide:"},
    {"DragListener",
     "OnBeginDrag OnDrag OnEndDrag OnDrop OnPointerDown OnPointerUp Get onBeginDrag= onDrag= "
     "onEndDrag= onDrop= onPointerDown= onPointerUp= onLongPress= mScroll= parent= isLongPress= "
     "isinPress= isOpenPress= isOnce= interval= mEventData="},
    {"LangUIImage", "module= sprite="},
    {"LangUIText", "module= index="},
    {"LangUITexture", "folder= name="},
    {"LuaListener",
     "OnPointerClick Get onStart= onDestroy= onClick= clickSound= openClickSound= data="},
    {"PointerListener",
     "OnPointerDown OnPointerUp Get PointerDown= PointerUp= LongPress= NoticeFunc= data= "
     "interval= executenow= maxTimes="},
    {"ScrollListener",
     "OnPointerClick OnBeginDrag OnDrag OnEndDrag OnPointerDown OnPointerUp Get onBeginDrag= "
     "onDrag= onEndDrag= onPointerDown= onPointerUp= onClick= onLongPress= interval= mScroll= "
     "parent= mEventData="},
    {"UIDepth", "SetOrder isUI= Order="},
    {"UIInterface", "getComponent pChilds="},
    {"UIComponent", "pDescription="},
    {"UILayout",
     "InvalidateBounds InvalidateRender InvalidateData Refresh Rebuild Clear SetDataCount "
     "onCreate= onUpdate= padding= DataCount= ItemRenderer="},
    {"UIComListener", "Get onChange= onSubmit= data="},
    {"UISpriteAnimation",
     "SetAnimData SetAnimSprite StartAnim Play Stop SetSprites onComplete= sprites= fps= isPlay= "
     "isLoop= isSnap= isDestroyOnFinish= Length:"},
    {"UIRoleAnimation",
     "SetAnimData SetAnimSprite StartAnim Play Stop SetAct SetSprites ani_Act= onComplete= "
     "hCount= VCount= fps= isSnap= isLoop= isPlay= sprites= Length:"},
    {"UITextureAnimation",
     "Play SetStop SetAction SetSprite SetTexture texture= hCount= VCount= Fps= isNative= loop="},
    {"UIImageAnimation",
     "RebuildData RebuildRect RebuildTexture RebuildAll Play Stop onComplete= texture= hCount= "
     "vCount= fps= dir= times= isPlay="},
    {"UITextAnimation", "time= count="},
    {"UIProgressBar",
     "ChangeValueToText TweenToValue RawValue= Offest= Type= FrontGroundFillBackGround= "
     "AutoSetPivot= AutoSetAnchor= Foreground= Background= TextValue= Value="},
    {"UIScrollNumber", "Play Clear count= time= ease="},
    {"UIScrollPage",
     "MoveToPage OnBeginDrag OnEndDrag currentPage= nextPageThreshold= springStrength= offset= "
     "isAbsolute= onBegin= onEnd= onFinish="},
    {"UIScrollRect", "SetPosition"},
    {"UIContentSize",
     "AddRect Caculate Resetting targetRect= childRect= heigthOffset= widthOffset= elideWidth= "
     "firstHight= elideFirst="},
    {"UIFollower", "follow= offset="},
    {"UIStreamImage", "SetRawImage LoadStream LoadStreamAsset LoadURL path="},
    {"RawImageLoad", "SetDirty m_IsDirty= source="},
    {"UIDropdown", "AddOption RemoveOption Clear Refresh AddEvent ShowDropItem"},
    {"UIMeshPolygon", "DrawPolygon fill= thickness= sides= rotation= VerticesDistances="},
    {"OutlineEx", "ModifyMesh Setwidth OutlineColor= OutlineWidth="},
    {"UIScrapeImage", "OnPointerDown OnPointerUp Reset padding= radius= percent= onStart= onFinish="},
    {"UIDebug", "CreateInstance Log Clear DrawBounds"},
};

TEST(UiBindings, ScriptsSeeEveryListedMember) {
    for (const auto& [typeName, members] : kSurface) {
        SCOPED_TRACE(typeName);
        const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find(typeName);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->nameSpace.empty()) << "host types are globals";
        std::istringstream in(members);
        std::string m;
        while (in >> m) {
            char last = m.back();
            if (last == '=' || last == ':') {
                const engine::PropertyInfo* p = type->FindProperty(m.substr(0, m.size() - 1));
                ASSERT_NE(p, nullptr) << m;
                EXPECT_EQ(p->writable, last == '=') << m;
            } else {
                EXPECT_NE(type->FindMethod(m), nullptr) << m;
            }
        }
    }
}

TEST(UiBindings, ListenersOfferEachGetForm) {
    auto gets = [](const char* type) {
        return engine::TypeRegistry::Instance().Find(type)->FindMethod("Get")->overloads.size();
    };
    EXPECT_EQ(gets("PointerListener"), 4u);
    EXPECT_EQ(gets("LuaListener"), 4u);
    EXPECT_EQ(gets("UIComListener"), 4u);
    EXPECT_EQ(gets("ScrollListener"), 3u);
    EXPECT_EQ(gets("DragListener"), 3u);
}

// Templates use these; scripts have no class table for them.
TEST(UiBindings, TemplateOnlyComponentsStayOutOfScripts) {
    auto annotations = engine::lua::GenerateAnnotations(engine::TypeRegistry::Instance());
    for (const char* name : {"UIDelayCall", "EventListener", "UINativeAdjustor", "UIAdaptive",
                             "UIPixelPerfectCamera", "UISortingOrder", "PathMoveAnim",
                             "AnimUpdateMode"}) {
        SCOPED_TRACE(name);
        const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find(name);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->addTo) << "templates can still add it";
        EXPECT_TRUE(type->hiddenFromScripts);
        EXPECT_EQ(annotations.count(std::string(name) + ".lua"), 0u);
    }
    EXPECT_EQ(annotations.count("UILayout.lua"), 1u);

    luatest::MemorySource source;
    engine::lua::LuaState state(&source);
    state.Bind();
    EXPECT_NO_THROW(state.DoString(
        "assert(UIDelayCall == nil and UISortingOrder == nil and EventListener == nil)\n"
        "assert(UILayout ~= nil and PointerListener.Get ~= nil)",
        "visible.lua"));
}

}  // namespace
