/*
 * Writes bundles with BundleWriter into a temporary directory, opens them again with
 * AssetBundle::LoadFromFile and checks what comes out. Beyond the contents of each asset type, the
 * tests pin down lookup by name and type, sharing through AssetStore, unloading, references
 * between bundles, and the exact layout of the written zip. The list of open bundles and the store
 * are global, so the fixture empties both after each test. Many checks depend on who holds an
 * asset: a shared pointer keeps it through UnloadUnusedAssets, while a Ref only observes it and
 * reads as null once it is gone.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <ctime>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetTestFiles.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/VideoClip.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/TypeRegistry.h"
#include "engine/io/FileUtil.h"
#include "engine/io/ZipReader.h"
#include "engine/ui/FontAsset.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

using namespace assettest;

// The two colours differ in alpha as well as hue, so a sheet that lost its alpha channel would
// fail the pixel checks.
constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kBlue{0, 0, 255, 128};

// Gives each test its own directory and leaves the global asset state empty for the next one.
// Bundles and assets may stay open at the end of a test body, but a shared pointer to an asset
// must not outlive it, or the live count here is not 0.
class BundleTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (AssetBundle* bundle : AssetBundle::GetAllLoadedAssetBundles()) bundle->Unload(true);
        // The sweep runs after the test body's local variables are gone, so an asset that survives
        // it is held from somewhere else.
        AssetStore::UnloadUnusedAssets();
        EXPECT_EQ(AssetStore::LiveCount(), 0u) << "a test kept an asset alive";
    }

    std::filesystem::path Write(const std::string& name, const BundleWriter& writer) {
        auto file = dir / name;
        writer.Write(file);
        return file;
    }

    // A 4x2 sheet: red on the left half, half-transparent blue on the right, with a sprite
    // over each half.
    static void AddSheet(BundleWriter& writer) {
        // The last argument is the path by which other assets refer to this one, as
        // ResolveReference and material textures do. The argument before it names the zip entry;
        // the two are equal here but need not be.
        auto sheet = Record("sheet", "Texture2D", "ui/sheet.png", "ui/sheet.png");
        sheet.subassets = {SpriteMeta("left", {0, 0, 2, 2}), SpriteMeta("right", {2, 0, 2, 2})};
        // Only the right sprite sets these optional keys. The left one leaves them out, so it
        // shows the defaults: a centred pivot and 100 pixels per unit.
        sheet.subassets[1].meta["pivot"] = {0, 1};
        sheet.subassets[1].meta["border"] = {1, 0, 0, 1};
        sheet.subassets[1].meta["pixelsPerUnit"] = 32;
        writer.Add(sheet, Image(4, 2, [](int x, int) { return x < 2 ? kRed : kBlue; }));
    }

    iotest::TempDir dir;
};

// Scales bytes to the 0 to 1 range, so 128 becomes about 0.502. Callers compare the result with
// GetPixel by exact equality, so both must arrive at the same floats.
Color ColorOf(RGBA p) {
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// One bundle holds a record of each type, and the payloads are chosen so that the expected values
// can be worked out by hand. The audio clip has 4000 samples per channel at 8000 Hz, which gives
// 0.5 s; the video lasts 1500 units at 600 per second, which gives 2.5 s.
TEST_F(BundleTest, EveryTypeComesBackAsWritten) {
    BundleWriter writer;
    // Red follows x and green follows y, so swapped axes or flipped rows show up: pixel (2, 1)
    // must be 200, 200, 7.
    writer.Add(Record("panel", "Texture2D", "ui/panel.png", "ui/panel.png"),
               Image(3, 2, [](int x, int y) {
                   return RGBA{uint8_t(x * 100), uint8_t(y * 200), 7, 255};
               }));
    writer.Add(Record("photo", "Texture2D", "ui/photo.jpg"), SolidJpeg(8, 8, {200, 40, 40, 255}));
    writer.Add(Record("readme", "TextAsset", "docs/readme.txt"), ToBytes("\xef\xbb\xbfhello"));
    // The colour has three components on purpose; the missing alpha must read as 1. The texture is
    // named by the path given to the panel record above, not by its asset name.
    writer.Add(Record("panelMat", "Material", "ui/panel.mat"),
               ToBytes(R"({"shader": "UI/Default", "floats": {"_Cutoff": 0.25},
                          "colors": {"_Color": [1, 0.5, 0]}, "textures": {"_MainTex": "ui/panel.png"}})"));
    writer.Add(Record("click", "AudioClip", "sound/click.wav"), Wav(2, 8000, 4000));
    writer.Add(Record("intro", "VideoClip", "video/intro.mp4"),
               Mp4({MovieHeader(0, 600, 1500), Track("vide", 320, 180)}));
    writer.Add(Record("Window", "Template", "ui/Window.json"), ToBytes(R"({"name": "Window"})"));
    writer.Add(Record("AssetBundleManifest", "AssetBundleManifest", "AssetBundleManifest"),
               ToBytes(R"({"bundles": {"a.u3dres": {"dependencies": ["c.u3dres", "b.u3dres"]}}})"));
    auto file = Write("all.u3dres", writer);
    auto bundle = AssetBundle::LoadFromFile(file);

    auto panel = bundle->LoadAsset<Texture2D>("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(panel->width(), 3);
    EXPECT_EQ(panel->height(), 2);
    EXPECT_EQ(panel->Pixels().size(), 3u * 2 * 4);
    EXPECT_EQ(panel->GetPixel(2, 1), ColorOf({200, 200, 7, 255})) << "rows run top to bottom";
    // Each axis clamps on its own: in a 3x2 image x = 9 becomes 2 and y = -4 becomes 0.
    EXPECT_EQ(panel->GetPixel(9, -4), panel->GetPixel(2, 0)) << "coordinates clamp";

    auto photo = bundle->LoadAsset<Texture2D>("photo");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->width(), 8);
    // JPEG is lossy, so the red channel is compared with a tolerance rather than exactly.
    EXPECT_NEAR(photo->GetPixel(4, 4).r, 200 / 255.0f, 0.05f);

    auto readme = bundle->LoadAsset<TextAsset>("readme");
    ASSERT_NE(readme, nullptr);
    EXPECT_EQ(readme->text(), "hello");
    // Three bytes of mark and five of text make 8, while text() drops the mark.
    EXPECT_EQ(readme->bytes().size(), 8u) << "the bytes keep the byte order mark";

    auto mat = bundle->LoadAsset<Material>("panelMat");
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->shader(), "UI/Default");
    EXPECT_FLOAT_EQ(mat->GetFloat("_Cutoff"), 0.25f);
    EXPECT_EQ(mat->GetColor("_Color"), (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(mat->GetTexture("_MainTex"), panel);

    auto click = bundle->LoadAsset<AudioClip>("click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->format(), "wav");
    EXPECT_FLOAT_EQ(click->length(), 0.5f);
    EXPECT_EQ(click->channels(), 2);
    EXPECT_EQ(click->payload().size(), Wav(2, 8000, 4000).size());

    auto intro = bundle->LoadAsset<VideoClip>("intro");
    ASSERT_NE(intro, nullptr);
    EXPECT_DOUBLE_EQ(intro->length(), 2.5);
    EXPECT_EQ(intro->width(), 320);

    auto window = bundle->LoadAsset<Template>("Window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Source(), file.string() + ":ui/Window.json");

    auto manifest = bundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
    ASSERT_NE(manifest, nullptr);
    // The dependencies are written as c before b, so sorting them would fail here.
    EXPECT_EQ(manifest->GetAllDependencies("a.u3dres"),
              (std::vector<std::string>{"c.u3dres", "b.u3dres"}));

    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"panel", "photo", "readme", "panelMat", "click", "intro",
                                        "Window", "AssetBundleManifest"}));
}

TEST_F(BundleTest, SpriteSheetLoadsTextureThenSpritesSharingIt) {
    BundleWriter writer;
    AddSheet(writer);
    auto bundle = AssetBundle::LoadFromFile(Write("sheet.u3dres", writer));

    // The main asset comes first and its sub-assets follow in the order of the record, which is
    // what makes the fixed indexes below valid.
    auto all = bundle->LoadAssetWithSubAssets("sheet");
    ASSERT_EQ(all.size(), 3u);
    auto texture = std::dynamic_pointer_cast<Texture2D>(all[0]);
    auto left = std::dynamic_pointer_cast<Sprite>(all[1]);
    auto right = std::dynamic_pointer_cast<Sprite>(all[2]);
    ASSERT_TRUE(texture && left && right);
    EXPECT_EQ(left->GetName(), "left");
    EXPECT_EQ(right->GetName(), "right");
    EXPECT_EQ(left->texture(), texture);
    EXPECT_EQ(right->texture(), texture);

    EXPECT_EQ(left->pivot(), (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(left->pixelsPerUnit(), 100);
    EXPECT_EQ(right->rect(), (Rect{2, 0, 2, 2}));
    EXPECT_EQ(right->pivot(), (Vector2{0, 1}));
    EXPECT_EQ(right->border(), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(right->pixelsPerUnit(), 32);
    // The size stays in pixels: dividing by the 32 pixels per unit would give 0.0625 instead of 2.
    EXPECT_EQ(right->NativeSize(), (Vector2{2, 2}));
    // Tests the first and last pixel of each rectangle. For the right sprite those are (2, 0) and
    // (3, 1), because x + width itself already lies outside.
    for (const auto& [sprite, colour] : {std::pair{left, kRed}, std::pair{right, kBlue}}) {
        Rect r = sprite->rect();
        EXPECT_EQ(texture->GetPixel(int(r.x), int(r.y)), ColorOf(colour)) << sprite->GetName();
        EXPECT_EQ(texture->GetPixel(int(r.x + r.width - 1), int(r.y + r.height - 1)),
                  ColorOf(colour))
            << sprite->GetName();
    }
    EXPECT_EQ(bundle->LoadAsset<Sprite>("right"), right);
}

TEST_F(BundleTest, SpriteLoadedFirstLoadsItsTextureOnce) {
    BundleWriter writer;
    AddSheet(writer);
    auto bundle = AssetBundle::LoadFromFile(Write("sheet.u3dres", writer));
    auto left = bundle->LoadAsset<Sprite>("left");
    ASSERT_NE(left, nullptr);
    // One sprite and the texture it pulled in. The two loads below must find that texture in the
    // store instead of decoding it again.
    EXPECT_EQ(AssetStore::LiveCount(), 2u);
    EXPECT_EQ(bundle->LoadAsset<Texture2D>("sheet"), left->texture());
    EXPECT_EQ(bundle->LoadAsset<Sprite>("right")->texture(), left->texture());
}

// Three assets share the name "icon": a sprite, a text and a texture. Without a type the first
// main asset wins, which is the text; with a type the first match of that type wins, even if it is
// a sub-asset.
TEST_F(BundleTest, LookupFiltersByTypeAndPrefersMainAssets) {
    BundleWriter writer;
    // The sprite named "icon" comes first in the table, yet main assets win a plain lookup.
    auto atlas = Record("atlas", "Texture2D", "ui/atlas.png");
    atlas.subassets = {SpriteMeta("icon", {0, 0, 1, 1})};
    writer.Add(atlas, SolidPng(2, 2, kRed));
    writer.Add(Record("icon", "TextAsset", "icon.txt"), ToBytes("text icon"));
    writer.Add(Record("icon", "Texture2D", "icon.png"), SolidPng(1, 1, kBlue));
    auto bundle = AssetBundle::LoadFromFile(Write("icons.u3dres", writer));

    EXPECT_NE(std::dynamic_pointer_cast<TextAsset>(bundle->LoadAsset("icon")), nullptr);
    EXPECT_NE(
        std::dynamic_pointer_cast<TextAsset>(bundle->LoadAsset("icon", &Object::StaticType())),
        nullptr)
        << "a base type matches every asset";
    auto texture = bundle->LoadAsset<Texture2D>("icon");
    ASSERT_NE(texture, nullptr);
    // The width tells the textures apart: the one named "icon" is 1 pixel wide, the atlas behind
    // the sprite 2.
    EXPECT_EQ(texture->width(), 1);
    auto sprite = bundle->LoadAsset<Sprite>("icon");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture()->width(), 2);
    EXPECT_EQ(bundle->LoadAsset<Material>("icon"), nullptr);
    EXPECT_EQ(bundle->LoadAsset("nothing"), nullptr);
    EXPECT_TRUE(bundle->Contains("icon"));
    EXPECT_FALSE(bundle->Contains("Icon"));
    // Two main assets are called "icon", yet the name is listed once.
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"atlas", "icon"}));

    auto withSubs = bundle->LoadAssetWithSubAssets("icon", &Sprite::StaticType());
    ASSERT_EQ(withSubs.size(), 1u) << "a sub-asset has no sub-assets of its own";
    EXPECT_EQ(withSubs[0], sprite);
    EXPECT_TRUE(bundle->LoadAssetWithSubAssets("icon", &AudioClip::StaticType()).empty());
}

// Makes the calls a script would make, with arguments as Values and types given as strings. An
// unknown type name throws, unlike a known type that has no match, for which a lookup returns
// null.
TEST_F(BundleTest, ScriptsLoadThroughTheTypeRegistryWithTypesByName) {
    BundleWriter writer;
    writer.Add(Record("icon", "TextAsset", "icon.txt"), ToBytes("abc"));
    writer.Add(Record("icon", "Texture2D", "icon.png"), SolidPng(5, 3, kRed));
    auto bundle = AssetBundle::LoadFromFile(Write("icons.u3dres", writer));
    const TypeInfo& type = bundle->GetType();

    Value byName[] = {Value("icon"), Value("Texture2D")};
    // This is a plain pointer and nothing here holds a share of the texture. The store keeps it
    // alive, so it stays valid only as long as no sweep or unload runs.
    Object* texture = type.Invoke("LoadAsset", bundle.get(), byName).AsObject();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetType().GetProperty(texture, "width").AsInteger(), 5);
    EXPECT_EQ(ValueTraits<Color>::From(
                  texture->GetType().Invoke("GetPixel", texture, std::vector<Value>{1, 1})),
              (Color{1, 0, 0, 1}));

    Value anyType[] = {Value("icon")};
    Object* text = type.Invoke("LoadAsset", bundle.get(), anyType).AsObject();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetType().GetProperty(text, "text").AsString(), "abc");

    Value unknown[] = {Value("icon"), Value("NoSuchType")};
    EXPECT_THROW(type.Invoke("LoadAsset", bundle.get(), unknown), std::invalid_argument);
    EXPECT_TRUE(type.Invoke("Contains", bundle.get(), anyType).AsBool());
}

// Follows one asset through its life: loaded on demand, shared by later loads, kept by a sweep
// while held, dropped once released, then loaded afresh with a new instance ID.
TEST_F(BundleTest, LoadedAssetsAreSharedUntilUnusedAssetsAreUnloaded) {
    BundleWriter writer;
    writer.Add(Record("a", "TextAsset", "a.txt"), ToBytes("alpha"));
    AddSheet(writer);
    auto bundle = AssetBundle::LoadFromFile(Write("shared.u3dres", writer));

    auto first = bundle->LoadAsset<TextAsset>("a");
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("a"), first);
    // Opening the bundle loads nothing by itself, so the single live asset is the one asked for.
    EXPECT_EQ(AssetStore::LiveCount(), 1u);
    uint64_t firstId = first->GetInstanceID();
    // Observes the asset without keeping it alive, so it can show below that the object is really
    // gone.
    Ref<TextAsset> handle(first.get());

    AssetStore::UnloadUnusedAssets();
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("a"), first) << "a held asset is in use";

    first.reset();
    AssetStore::UnloadUnusedAssets();
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(AssetStore::LiveCount(), 0u);
    auto again = bundle->LoadAsset<TextAsset>("a");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetInstanceID(), firstId);
    EXPECT_EQ(again->text(), "alpha");
    // Only gives up the hold; the text stays in the store until the next sweep. That is why the
    // count below is 3: the text, the sprite and its texture.
    again.reset();

    // A texture held only by an unused sprite goes in the same sweep.
    bundle->LoadAsset<Sprite>("left");
    EXPECT_EQ(AssetStore::LiveCount(), 3u);
    AssetStore::UnloadUnusedAssets();
    EXPECT_EQ(AssetStore::LiveCount(), 0u);
}

TEST_F(BundleTest, UnloadingUnusedAssetsEmptiesTheResourcesCacheToo) {
    Resources::SetSource([](const std::string& name) -> std::optional<std::string> {
        return R"({"name": ")" + name + "\"}";
    });
    auto held = Resources::LoadTemplate("Held");
    // The temporary pointer dies with this statement, so nothing holds this template when the
    // sweep runs, unlike "Held".
    uint64_t droppedId = Resources::LoadTemplate("Dropped")->GetInstanceID();
    AssetStore::UnloadUnusedAssets();
    EXPECT_EQ(Resources::LoadTemplate("Held"), held);
    EXPECT_NE(Resources::LoadTemplate("Dropped")->GetInstanceID(), droppedId);
    // The source is global, so it is cleared before other tests run.
    Resources::SetSource(nullptr);
}

TEST_F(BundleTest, UnloadAssetDestroysOneAssetEvenWhileHeld) {
    BundleWriter writer;
    writer.Add(Record("a", "TextAsset", "a.txt"), ToBytes("alpha"));
    writer.Add(Record("b", "TextAsset", "b.txt"), ToBytes("beta"));
    auto bundle = AssetBundle::LoadFromFile(Write("one.u3dres", writer));
    auto a = bundle->LoadAsset<TextAsset>("a");
    auto b = bundle->LoadAsset<TextAsset>("b");
    // Destroys the asset although a still points to it. The object's memory remains with that
    // pointer, but the store no longer counts it or returns it.
    AssetStore::UnloadAsset(a.get());
    EXPECT_TRUE(a->IsDestroyed());
    EXPECT_FALSE(b->IsDestroyed());
    EXPECT_EQ(AssetStore::LiveCount(), 1u);
    auto fresh = bundle->LoadAsset<TextAsset>("a");
    // The pointers can be compared because a keeps the old object allocated, so a new object
    // cannot land at the same address.
    EXPECT_NE(fresh, a) << "a destroyed asset is never handed out again";
    EXPECT_FALSE(fresh->IsDestroyed());
}

// Runs the same steps for both arguments. Either way the bundle closes, and lookups and references
// through it return null; the argument decides only whether assets already loaded are destroyed.
TEST_F(BundleTest, UnloadKeepsOrDestroysWhatWasTakenOut) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "Unload(true)" : "Unload(false)");
        BundleWriter writer;
        writer.Add(Record("a", "TextAsset", "a.txt", "docs/a.txt"), ToBytes("alpha"));
        AddSheet(writer);
        auto bundle = AssetBundle::LoadFromFile(Write("unload.u3dres", writer));
        auto text = bundle->LoadAsset<TextAsset>("a");
        // The shared pointer returned by LoadAsset is dropped at once, so only the store keeps the
        // sprite. Its survival after Unload(false) therefore shows that the store does not depend
        // on the bundle.
        Ref<Sprite> sprite(bundle->LoadAsset<Sprite>("right").get());
        Ref<AssetBundle> handle(bundle.get());
        ASSERT_TRUE(sprite);

        bundle->Unload(destroy);
        EXPECT_FALSE(bundle->IsOpen());
        EXPECT_EQ(handle, nullptr) << "the bundle itself reads as absent";
        EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
        EXPECT_EQ(AssetBundle::ResolveReference("docs/a.txt"), nullptr);
        EXPECT_EQ(bundle->LoadAsset("a"), nullptr);
        EXPECT_EQ(text->IsDestroyed(), destroy);
        EXPECT_EQ(static_cast<bool>(sprite), !destroy) << "the sprite lives in the store alone";
        EXPECT_EQ(text->text(), "alpha") << "the data stays readable for whoever holds it";
        // The next round starts with an empty store only if the text is released before the sweep.
        text.reset();
        AssetStore::UnloadUnusedAssets();
    }
}

// The material refers to one texture in a bundle that is opened later and to another that no
// bundle holds. Both assets named "panel" have different types and live in different bundles, so
// they do not collide.
TEST_F(BundleTest, MaterialFindsTexturesInOtherOpenBundles) {
    BundleWriter textures;
    textures.Add(Record("panel", "Texture2D", "ui/main/panel.png", "ui/main/panel.png"),
                 SolidPng(2, 2, kRed));
    BundleWriter materials;
    materials.Add(Record("panel", "Material", "ui/main/panel.mat"),
                  ToBytes(R"({"shader": "UI/Default", "textures": {
                      "_MainTex": "ui/main/panel.png", "_Mask": "ui/main/mask.png"}})"));
    auto textureFile = Write("textures.u3dres", textures);
    auto materialBundle = AssetBundle::LoadFromFile(Write("materials.u3dres", materials));

    auto lonely = materialBundle->LoadAsset<Material>("panel");
    ASSERT_NE(lonely, nullptr);
    EXPECT_EQ(lonely->GetTexture("_MainTex"), nullptr) << "its bundle is not open yet";
    // Without this release and sweep, the next LoadAsset would return the same shared material
    // instead of building one while the texture bundle is open.
    lonely.reset();
    AssetStore::UnloadUnusedAssets();

    auto textureBundle = AssetBundle::LoadFromFile(textureFile);
    auto material = materialBundle->LoadAsset<Material>("panel");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetTexture("_MainTex"), textureBundle->LoadAsset<Texture2D>("panel"));
    EXPECT_EQ(material->GetTexture("_Mask"), nullptr);
    // An unresolved reference keeps its path and still counts as a property, although GetTexture
    // returns null for it.
    EXPECT_EQ(material->TexturePaths(),
              (std::map<std::string, std::string>{{"_MainTex", "ui/main/panel.png"},
                                                  {"_Mask", "ui/main/mask.png"}}));
    EXPECT_TRUE(material->HasProperty("_Mask"));
    EXPECT_EQ(AssetBundle::ResolveReference("ui/main/panel.png", &Material::StaticType()), nullptr)
        << "the path belongs to a texture";
}

// Output must depend only on what was added and in which order. The two files have different
// names, so a file name leaking into the bytes would also fail the comparison.
TEST_F(BundleTest, SameAddsGiveTheSameBytesInAPlainZip) {
    auto build = [](BundleWriter& writer) {
        AddSheet(writer);
        writer.Add(Record("a", "TextAsset", "docs/a.txt"), ToBytes(std::string(3000, 'a')));
        writer.Add(Record("b", "TextAsset", "docs/b.txt"), ToBytes("b"));
    };
    BundleWriter one, two;
    build(one);
    build(two);
    auto first = Write("one.u3dres", one);
    auto second = Write("two.u3dres", two);
    EXPECT_EQ(file::ReadAll(first), file::ReadAll(second));

    auto zip = ZipReader::Open(first);
    std::vector<std::string> names;
    // Entries come as the table of contents first, then one per Add in call order. The sprites of
    // the sheet live in the table and get no entry, and even the one-byte payload is deflated.
    for (const auto& entry : zip->Entries()) {
        names.push_back(entry.name);
        EXPECT_EQ(entry.method, ZIP_CM_DEFLATE) << entry.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"bundle.json", "ui/sheet.png", "docs/a.txt",
                                               "docs/b.txt"}));
    auto toc = zip->Read("bundle.json");
    EXPECT_TRUE(
        std::string(toc.begin(), toc.end())
            .starts_with("{\n  \"format\": 1,\n  \"assets\": [\n    {\n      \"name\": \"sheet\","))
        << "pretty-printed with two spaces, keys in their written order";

    zip_t* raw = zip_open(first.c_str(), ZIP_RDONLY, nullptr);
    ASSERT_NE(raw, nullptr);
    // Midnight on 1 January 1980 in local time, the earliest date a zip entry can store. A fixed
    // time keeps the bytes independent of when the bundle is written; tm_isdst of -1 lets mktime
    // work out daylight saving itself.
    std::tm dosEpoch{};
    dosEpoch.tm_year = 80;
    dosEpoch.tm_mday = 1;
    dosEpoch.tm_isdst = -1;
    zip_stat_t st;
    // Index 1 is the first payload, ui/sheet.png, since bundle.json has index 0.
    ASSERT_EQ(zip_stat_index(raw, 1, 0, &st), 0);
    EXPECT_EQ(st.mtime, std::mktime(&dosEpoch));
    zip_discard(raw);
}

// Faults must surface when a bundle is written, with the path in the message, and leave no file at
// the target.
TEST_F(BundleTest, WriterRefusesWhatTheReaderWouldRefuse) {
    struct Case {
        const char* what;
        std::vector<BundleAssetRecord> records;
        const char* message;
    };
    const Case cases[] = {
        {"two payloads, one entry",
         {Record("a", "TextAsset", "x.txt"), Record("b", "TextAsset", "x.txt")},
         "'x.txt'"},
        {"one name and type twice",
         {Record("a", "TextAsset", "a.txt"), Record("a", "TextAsset", "b.txt")},
         "already named 'a' with type TextAsset"},
        {"unknown type", {Record("a", "Mesh", "a.obj")}, "unknown type 'Mesh'"},
        {"no name", {Record("", "TextAsset", "a.txt")}, "\"name\""},
        {"entry shadowing the table of contents",
         {Record("a", "TextAsset", "bundle.json")},
         "'bundle.json'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BundleWriter writer;
        // These calls stand outside the try block, so Add has to accept bad records; it is Write
        // that checks the set as a whole.
        for (const auto& r : c.records) writer.Add(r, ToBytes("payload"));
        auto file = dir / "bad.u3dres";
        try {
            writer.Write(file);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(file.string())) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // The cases share one path, so a file left by any of them would be noticed here.
        EXPECT_FALSE(std::filesystem::exists(file));
    }

    BundleWriter writer;
    writer.Add(Record("a", "TextAsset", "a.txt"), ToBytes("alpha"));
    // The parent folder does not exist, and Write is expected to fail rather than create it.
    auto unwritable = dir / "no-such-folder" / "a.u3dres";
    try {
        writer.Write(unwritable);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(unwritable.string()), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A face shipped in a bundle draws texts that name it by path or name; a payload that is no
// font fails its load, naming the bundle entry.
TEST_F(BundleTest, FontsFromABundleServeTexts) {
    BundleWriter writer;
    // Needs DejaVu Sans Mono installed at this path on the machine that runs the test.
    writer.Add(Record("mono", "Font", "fonts/mono.ttf", "fonts/mono.ttf"),
               file::ReadAll("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    writer.Add(Record("broken", "Font", "fonts/broken.ttf", "fonts/broken.ttf"), ToBytes("no font"));
    auto bundle = AssetBundle::LoadFromFile(Write("fonts.u3dres", writer));
    ASSERT_NE(bundle->LoadAsset<FontAsset>("mono"), nullptr);
    EXPECT_EQ(bundle->LoadAsset<FontAsset>("broken"), nullptr);

    Engine engine;
    Node* node = SceneLoader::BuildNode(
        nlohmann::json::parse(R"({"name": "T", "rect": {}, "components": [{"type": "Text"}]})"),
        nullptr, engine, "test");
    auto* text = node->GetComponent<Text>();
    // The font is set before the text, and the same component is reused, so each call must measure
    // with the font just given and not with an earlier one.
    auto width = [&](const std::string& font, const std::string& s) {
        text->font = font;
        text->SetText(s);
        return text->GetPreferredSize().x;
    };
    // In a fixed-width face four narrow letters are as wide as four broad ones, so equal widths
    // show that the bundle's font was found by path and by name.
    for (const char* name : {"fonts/mono.ttf", "mono"})
        EXPECT_FLOAT_EQ(width(name, "iiii"), width(name, "mmmm")) << name;
    // The control for the loop above: if the names had fallen back to the default face, the widths
    // would have differed.
    EXPECT_LT(width("", "iiii"), width("", "mmmm")) << "the default face is proportional";
}

}  // namespace
}  // namespace engine
