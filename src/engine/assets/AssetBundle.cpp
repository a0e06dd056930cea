/*
 * Opens a zip of assets, checks its table of contents up front and decodes payloads later, on
 * request. Open reads bundle.json, TocParser turns it into records, and BuildIndex flattens those
 * into items_ with indexes by name and path. A load goes through Find, LoadItem and Decode: Find
 * picks an item number, LoadItem tries the weak cache, and Decode runs the decoder kKinds gives
 * for the record's type. Materials and skeletons look up textures through ResolveReference, which
 * searches the shared list of open bundles, so a bundle that others depend on has to be open
 * before they load.
 */
#include "engine/assets/AssetBundle.h"

#include <set>
#include <stdexcept>
#include <unordered_set>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Extension.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/VideoClip.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Package.h"
#include "engine/io/ZipReader.h"
#include "engine/skeletal/SkeletonAsset.h"
#include "engine/ui/FontAsset.h"

namespace engine {
namespace {

using json = nlohmann::ordered_json;

// Never destroyed, so that a bundle held by a static elsewhere can still leave it at exit.
std::vector<AssetBundle*>& OpenBundles() {
    static auto* open = new std::vector<AssetBundle*>;
    return *open;
}

std::string Text(std::span<const uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The recorded "format" wins; when it is absent or not a string, the entry's file extension
// decides.
std::string MediaFormat(const BundleAssetRecord& record) {
    // The contains check has to come first: operator[] on a const json is undefined for a missing
    // key.
    const json& format = record.meta.contains("format") ? record.meta["format"] : json();
    return format.is_string() ? format.get<std::string>() : ExtensionOf(record.entry);
}

// The search covers the open bundles, the one being loaded included. The result is null when none
// has the texture.
std::shared_ptr<Texture2D> ResolveTexture(const std::string& path) {
    return std::dynamic_pointer_cast<Texture2D>(
        AssetBundle::ResolveReference(path, &Texture2D::StaticType()));
}

// A sprite recorded as a main asset owns its texture; without a rectangle it covers it whole.
std::shared_ptr<Object> DecodeSprite(std::span<const uint8_t> payload,
                                     const BundleAssetRecord& record, const std::string& source) {
    auto texture = Texture2D::Decode(payload, source);
    json meta = record.meta;
    // A 64 by 32 texture without a recorded rectangle gets {0, 0, 64, 32}. The size has to be read
    // before the texture is moved into the sprite.
    if (!meta.contains("rect")) meta["rect"] = {0, 0, texture->width(), texture->height()};
    return Sprite::FromMeta(std::move(texture), meta, source);
}

using Decoder = std::shared_ptr<Object> (*)(std::vector<uint8_t> payload,
                                            const BundleAssetRecord& record,
                                            const std::string& source);

// Ties a type name in bundle.json to the engine type that lookups compare against and to the
// function that builds the object. staticType is a function pointer, so filling the table does not
// call StaticType during static initialization.
struct AssetKind {
    std::string_view type;
    const TypeInfo& (*staticType)();
    Decoder decode;
};

// A type name absent from this table is refused when a bundle opens, so a new kind of asset needs
// an entry here before bundles can list it.
const AssetKind kKinds[] = {
    {"Texture2D", &Texture2D::StaticType,
     [](std::vector<uint8_t> payload, const BundleAssetRecord&, const std::string& source)
         -> std::shared_ptr<Object> { return Texture2D::Decode(payload, source); }},
    {"Sprite", &Sprite::StaticType,
     [](std::vector<uint8_t> payload, const BundleAssetRecord& record, const std::string& source) {
         return DecodeSprite(payload, record, source);
     }},
    {"TextAsset", &TextAsset::StaticType,
     [](std::vector<uint8_t> payload, const BundleAssetRecord&, const std::string&)
         -> std::shared_ptr<Object> { return std::make_shared<TextAsset>(std::move(payload)); }},
    {"Material", &Material::StaticType,
     [](std::vector<uint8_t> payload, const BundleAssetRecord&,
        const std::string& source) -> std::shared_ptr<Object> {
         return Material::Parse(Text(payload), source, ResolveTexture);
     }},
    {"AudioClip", &AudioClip::StaticType,
     [](std::vector<uint8_t> payload, const BundleAssetRecord& record,
        const std::string& source) -> std::shared_ptr<Object> {
         return AudioClip::Load(std::move(payload), MediaFormat(record), source);
     }},
    {"VideoClip", &VideoClip::StaticType,
     [](std::vector<uint8_t> payload, const BundleAssetRecord& record,
        const std::string& source) -> std::shared_ptr<Object> {
         return VideoClip::Load(std::move(payload), MediaFormat(record), source);
     }},
    {"Font", &FontAsset::StaticType,
     [](std::vector<uint8_t> payload, const BundleAssetRecord& record,
        const std::string& source) -> std::shared_ptr<Object> {
         return std::make_shared<FontAsset>(std::move(payload), record.path, record.name, source);
     }},
    {"Template", &Template::StaticType,
     [](std::vector<uint8_t> payload, const BundleAssetRecord&, const std::string& source)
         -> std::shared_ptr<Object> { return Template::Parse(Text(payload), source); }},
    {"SkeletonData", &skeletal::SkeletonData::StaticType,
     [](std::vector<uint8_t> payload, const BundleAssetRecord& record,
        const std::string& source) -> std::shared_ptr<Object> {
         // The atlas page is an asset of its own, in this bundle or one it depends on.
         const json& path = record.meta.contains("texture") ? record.meta["texture"] : json();
         std::shared_ptr<Texture2D> texture =
             path.is_string() ? ResolveTexture(path.get<std::string>()) : nullptr;
         // A missing texture is not fatal: decoding goes on with null. The message prints null as
         // the path when the record names no texture.
         if (!texture)
             Log::Warning(source + ": the skeleton's texture " + path.dump() +
                          " is in no open bundle; it draws untextured");
         return skeletal::SkeletonAsset::Decode(payload, source, std::move(texture));
     }},
    {"AssetBundleManifest", &AssetBundleManifest::StaticType,
     [](std::vector<uint8_t> payload, const BundleAssetRecord&, const std::string& source)
         -> std::shared_ptr<Object> { return AssetBundleManifest::Parse(Text(payload), source); }},
};

// Gives null for an unknown name. The parser uses that to refuse a record; BuildIndex and Decode
// then dereference the result without a check.
const AssetKind* KindOf(std::string_view type) {
    for (const auto& kind : kKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

// --- the table of contents --------------------------------------------------------------------

class TocParser {
public:
    // Keeps references to both arguments, so they must outlive the parser. seen_ gathers names
    // over a whole table, so one parser serves one Parse.
    TocParser(const std::string& source, const std::function<bool(std::string_view)>& hasEntry)
        : source_(source), hasEntry_(hasEntry) {}

    std::vector<BundleAssetRecord> Parse(std::string_view text) {
        json root;
        try {
            root = json::parse(text);
        } catch (const json::parse_error& e) {
            Fail(e.what());
        }
        if (!root.is_object()) Fail("the table of contents must be an object");
        if (!root.contains("format") || root["format"] != 1)
            Fail("\"format\" must be 1; this bundle was written for another engine version");
        if (!root.contains("assets") || !root["assets"].is_array())
            Fail("\"assets\" must be a list");
        std::vector<BundleAssetRecord> records;
        // The list's size before the push is the asset's index, used in error messages: the first
        // one is "asset 0".
        for (const json& asset : root["assets"]) records.push_back(Record(asset, records.size()));
        return records;
    }

private:
    // Does not return, so code after a check can rely on that check having passed.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(source_ + ": bundle.json: " + what);
    }

    // An optional key may be absent or empty, and both give an empty string, but a value that is
    // not a string fails even then.
    std::string String(const json& object, const char* key, const std::string& where,
                       bool required) const {
        if (!object.contains(key)) {
            if (required) Fail(where + ": no \"" + key + "\"");
            return {};
        }
        const json& v = object[key];
        if (!v.is_string() || (required && v.get_ref<const std::string&>().empty()))
            Fail(where + ": \"" + key + "\" must be a non-empty string");
        return v.get<std::string>();
    }

    json Meta(const json& object, const std::string& where) const {
        if (!object.contains("meta")) return json::object();
        if (!object["meta"].is_object()) Fail(where + ": \"meta\" must be an object");
        return object["meta"];
    }

    // Names are unique per type across the whole table, main assets and sub-assets together. A
    // texture 'hero' may hold a sprite 'hero', but a second sprite 'hero' under another texture is
    // refused.
    void Claim(const std::string& name, const std::string& type, const std::string& where) {
        if (!seen_.emplace(name, type).second)
            Fail(where + ": another asset is already named '" + name + "' with type " + type);
    }

    // The name is read first so that it can join the error prefix: later failures read "asset 3
    // 'hero'" instead of the bare index.
    BundleAssetRecord Record(const json& asset, size_t index) {
        std::string where = "asset " + std::to_string(index);
        if (!asset.is_object()) Fail(where + ": must be an object");
        BundleAssetRecord record;
        record.name = String(asset, "name", where, true);
        where += " '" + record.name + "'";
        record.type = String(asset, "type", where, true);
        if (!KindOf(record.type)) Fail(where + ": unknown type '" + record.type + "'");
        record.entry = String(asset, "entry", where, true);
        // Checked now so that a table naming an absent payload fails on opening, not at some later
        // load.
        if (!hasEntry_(record.entry))
            Fail(where + ": entry '" + record.entry + "' is not in the archive");
        record.path = String(asset, "path", where, false);
        record.meta = Meta(asset, where);
        Claim(record.name, record.type, where);
        if (asset.contains("subassets")) {
            const json& subs = asset["subassets"];
            if (!subs.is_array()) Fail(where + ": \"subassets\" must be a list");
            for (const json& sub : subs) record.subassets.push_back(SubAsset(sub, record, where));
        }
        return record;
    }

    BundleSubAsset SubAsset(const json& sub, const BundleAssetRecord& parent,
                            const std::string& parentWhere) {
        // The sub-asset is not in the parent's list yet, so the current count is its own index.
        std::string where = parentWhere + " sub-asset " + std::to_string(parent.subassets.size());
        if (!sub.is_object()) Fail(where + ": must be an object");
        BundleSubAsset out;
        out.name = String(sub, "name", where, true);
        where += " '" + out.name + "'";
        out.type = String(sub, "type", where, true);
        if (out.type != "Sprite" || parent.type != "Texture2D")
            Fail(where + ": only a Texture2D has sub-assets, and they are sprites");
        out.meta = Meta(sub, where);
        try {
            // Builds a sprite without a texture and drops it, just to have FromMeta check the
            // metadata. Metadata it refuses thus fails the opening instead of a later load.
            Sprite::FromMeta(nullptr, out.meta, where);
        } catch (const std::runtime_error& e) {
            Fail(e.what());
        }
        Claim(out.name, out.type, where);
        return out;
    }

    const std::string& source_;
    const std::function<bool(std::string_view)>& hasEntry_;
    std::set<std::pair<std::string, std::string>> seen_;
};

}  // namespace

std::vector<BundleAssetRecord> AssetBundle::ParseTableOfContents(
    std::string_view text, const std::string& source,
    const std::function<bool(std::string_view)>& hasEntry) {
    return TocParser(source, hasEntry).Parse(text);
}

// --- opening and closing ----------------------------------------------------------------------

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& file) {
    return Open(file, [&] {
        // A bundle inside a zip package cannot be opened in place; it is read out whole.
        const std::string name = file.string();
        return Package::IsJarUrl(name) ? ZipReader::OpenMemory(Package::ReadUrl(name), file)
                                       : ZipReader::Open(file);
    });
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes,
                                                         const std::string& name) {
    return Open(name, [&] { return ZipReader::OpenMemory(std::move(bytes), name); });
}

// Both loaders pass in how to get the archive, so errors raised while opening it are worded in one
// place. The bundle joins OpenBundles after the archive and the table have passed, so a throw from
// either leaves nothing registered.
std::shared_ptr<AssetBundle> AssetBundle::Open(
    const std::filesystem::path& file, const std::function<std::unique_ptr<ZipReader>()>& open) {
    const std::string name = file.string();
    std::unique_ptr<ZipReader> zip;
    std::string toc;
    try {
        zip = open();
        const ZipEntry* entry = zip->Find("bundle.json");
        if (!entry || entry->isDirectory) throw std::runtime_error("no bundle.json in the archive");
        toc = Text(zip->Read(*entry));
    } catch (const std::runtime_error& e) {
        // The zip reader names the file inside its message; the bundle's errors lead with it.
        std::string reason = e.what();
        // For a.bundle, "cannot open zip file 'a.bundle': truncated" ends up as "a.bundle: not a
        // readable bundle: truncated", naming the file once. Other messages just get the file name
        // in front.
        std::string prefix = "cannot open zip file '" + name + "': ";
        if (reason.starts_with(prefix))
            reason = "not a readable bundle: " + reason.substr(prefix.size());
        throw std::runtime_error(name + ": " + reason);
    }
    // This stays outside the try because the parser's errors already begin with the name.
    // Directories do not count as entries, since they have no payload to read.
    auto records = ParseTableOfContents(toc, name, [&](std::string_view entry) {
        const ZipEntry* found = zip->Find(entry);
        return found && !found->isDirectory;
    });
    std::shared_ptr<AssetBundle> bundle(new AssetBundle(file, std::move(zip), std::move(records)));
    // The list holds a plain pointer and does not keep the bundle alive; Close takes it out again.
    OpenBundles().push_back(bundle.get());
    return bundle;
}

AssetBundle::AssetBundle(std::filesystem::path path, std::unique_ptr<ZipReader> zip,
                         std::vector<BundleAssetRecord> records)
    : path_(std::move(path)), zip_(std::move(zip)), records_(std::move(records)) {
    name_ = path_.filename().string();
    BuildIndex();
}

AssetBundle::~AssetBundle() {
    Close();
}

// Lays out main assets first, then the sub-assets grouped by record. With records A (two
// sub-assets), B (none) and C (one), items 0 to 2 are the main assets, 3 and 4 belong to A and 5
// to C, and firstSub_ is {3, 5, 5}.
void AssetBundle::BuildIndex() {
    for (size_t r = 0; r < records_.size(); ++r)
        items_.push_back({r, kMain, &KindOf(records_[r].type)->staticType(), {}});
    for (size_t r = 0; r < records_.size(); ++r) {
        // Recorded for assets without sub-assets too, so that firstSub_ lines up with records_.
        firstSub_.push_back(items_.size());
        for (size_t s = 0; s < records_[r].subassets.size(); ++s)
            items_.push_back({r, s, &KindOf(records_[r].subassets[s].type)->staticType(), {}});
    }
    // Item numbers enter the index lists in ascending order, which is what makes Find prefer main
    // assets.
    for (size_t i = 0; i < items_.size(); ++i) {
        const BundleAssetRecord& record = records_[items_[i].record];
        bool main = items_[i].sub == kMain;
        byName_[main ? record.name : record.subassets[items_[i].sub].name].push_back(i);
        // Sprites of a texture are filed under the texture's path. An asset without a path cannot
        // be found by reference.
        if (!record.path.empty()) byPath_[record.path].push_back(i);
    }
}

// A null archive marks the bundle as closed, so the destructor can call this after Unload without
// effect.
void AssetBundle::Close() {
    if (!zip_) return;
    zip_.reset();
    std::erase(OpenBundles(), this);
}

// A second call returns at the first check. Loaded assets have to be destroyed while items_ still
// holds their cache entries, so the tables are cleared after that, and the bundle marks itself
// destroyed last.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (!zip_) return;
    if (unloadAllLoadedObjects)
        for (Item& item : items_)
            if (auto asset = item.cache.lock()) AssetStore::UnloadAsset(asset.get());
    Close();
    records_.clear();
    items_.clear();
    firstSub_.clear();
    byName_.clear();
    byPath_.clear();
    Object::DestroyImmediate(this);
}

// Hands out a copy, so a loop over it is not disturbed when opening or closing a bundle changes
// the real list. The pointers do not own the bundles.
std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
    return OpenBundles();
}

// --- lookup and loading -----------------------------------------------------------------------

std::optional<size_t> AssetBundle::Find(const Index& index, std::string_view key,
                                        const TypeInfo* type) const {
    // NameHash and std::equal_to<> let the map be searched with a string_view, without building a
    // std::string.
    auto it = index.find(key);
    if (it == index.end()) return std::nullopt;
    // One name can stand for several types. With a texture and a sprite both named 'hero', no type
    // gives the texture, while asking for Sprite skips on to the sprite.
    for (size_t i : it->second)
        if (!type || items_[i].type->IsA(*type)) return i;
    return std::nullopt;
}

std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view name, const TypeInfo* type) {
    std::optional<size_t> item = Find(byName_, name, type);
    return item ? LoadItem(*item) : nullptr;
}

// The type restricts the first asset alone; sub-assets follow whatever their type. Those that fail
// to load are left out.
std::vector<std::shared_ptr<Object>> AssetBundle::LoadAssetWithSubAssets(std::string_view name,
                                                                         const TypeInfo* type) {
    std::optional<size_t> item = Find(byName_, name, type);
    std::shared_ptr<Object> asset = item ? LoadItem(*item) : nullptr;
    if (!asset) return {};
    std::vector<std::shared_ptr<Object>> out{asset};
    // A match that is itself a sub-asset comes back alone, without its parent or siblings.
    if (items_[*item].sub != kMain) return out;
    size_t record = items_[*item].record;
    for (size_t s = 0; s < records_[record].subassets.size(); ++s)
        if (auto sub = LoadItem(firstSub_[record] + s)) out.push_back(std::move(sub));
    return out;
}

bool AssetBundle::Contains(std::string_view name) const {
    return byName_.find(name) != byName_.end();
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    // Names repeat when assets of different types share one. The views stay valid because they
    // point into records_, which does not change here.
    std::unordered_set<std::string_view> seen;
    for (const auto& record : records_)
        if (seen.insert(record.name).second) names.push_back(record.name);
    return names;
}

std::shared_ptr<Object> AssetBundle::ResolveReference(std::string_view assetPath,
                                                      const TypeInfo* type) {
    for (AssetBundle* bundle : GetAllLoadedAssetBundles()) {
        std::optional<size_t> item = bundle->Find(bundle->byPath_, assetPath, type);
        if (!item) continue;
        // A copy that fails to decode does not end the search: a bundle opened later may record
        // the same path.
        if (auto asset = bundle->LoadItem(*item)) return asset;
    }
    return nullptr;
}

std::string AssetBundle::SourceOf(const BundleAssetRecord& record) const {
    return path_.string() + ":" + record.entry;
}

// Returns the cached object, or decodes, names and registers a new one. It re-enters itself
// through Decode when a sprite needs its texture. A std::exception from decoding ends here as a
// log line and null, so callers test for null instead of catching.
std::shared_ptr<Object> AssetBundle::LoadItem(size_t index) {
    // An object someone still holds may already be marked destroyed; it is then decoded afresh
    // rather than handed out.
    if (auto alive = items_[index].cache.lock(); alive && !alive->IsDestroyed()) return alive;
    if (!zip_) return nullptr;
    const Item item = items_[index];
    const BundleAssetRecord& record = records_[item.record];
    const std::string& name = item.sub == kMain ? record.name : record.subassets[item.sub].name;
    std::shared_ptr<Object> asset;
    try {
        asset = Decode(item);
    } catch (const std::exception& e) {
        Log::Error("cannot load " + item.type->name + " '" + name + "': " + e.what());
        return nullptr;
    }
    if (!asset) return nullptr;
    asset->SetName(name);
    AssetStore::Add(asset);
    // The cache is weak, so it does not keep the asset alive. It is set after decoding has
    // succeeded, so a failed load is tried again on the next request.
    items_[index].cache = asset;
    return asset;
}

// A main asset is built from its own payload, a sub-asset from its parent's texture and its own
// metadata. Getting that texture through LoadItem lets sprites loaded while it is alive share one
// texture object.
std::shared_ptr<Object> AssetBundle::Decode(const Item& item) {
    const BundleAssetRecord& record = records_[item.record];
    if (item.sub == kMain)
        return KindOf(record.type)->decode(zip_->Read(record.entry), record, SourceOf(record));
    // A sprite needs its texture loaded (or still alive) first; a texture that fails has been
    // logged already.
    auto texture = std::dynamic_pointer_cast<Texture2D>(LoadItem(item.record));
    if (!texture) return nullptr;
    const BundleSubAsset& sub = record.subassets[item.sub];
    return Sprite::FromMeta(std::move(texture), sub.meta,
                            SourceOf(record) + ": sprite '" + sub.name + "'");
}

// --- scripts ----------------------------------------------------------------------------------

Object* AssetBundle::LoadAssetByName(const std::string& name) {
    return LoadAsset(name).get();
}

// An unknown type is an error rather than a miss: a misspelt type name throws, while an absent
// asset gives null.
Object* AssetBundle::LoadAssetByName(const std::string& name, const std::string& typeName) {
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    if (!type)
        throw std::invalid_argument("AssetBundle.LoadAsset: unknown type '" + typeName + "'");
    return LoadAsset(name, type).get();
}

// Scripts see the two LoadAssetByName forms as overloads of LoadAsset; the casts pick which one is
// bound.
GH_TYPE(AssetBundle, "AssetBundle") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Method("LoadAsset", static_cast<Object* (AssetBundle::*)(const std::string&)>(
                              &AssetBundle::LoadAssetByName));
    t.Method("LoadAsset",
             static_cast<Object* (AssetBundle::*)(const std::string&, const std::string&)>(
                 &AssetBundle::LoadAssetByName));
    t.Method("Contains", &AssetBundle::ContainsByName);
    t.Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames);
    t.Method("Unload", &AssetBundle::Unload);
    t.StaticMethod("GetAllLoadedAssetBundles", &AssetBundle::GetAllLoadedAssetBundles);
}

}  // namespace engine
