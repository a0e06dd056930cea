/*
 * Turns a source tree of assets, scripts, data files and settings into a server folder to download
 * from and an installable package. One Job does a run: its constructor reads the settings and the
 * folder-to-bundle configuration, and Run() then calls the steps in a fixed order, passing results
 * on through members. Assets and scripts are first gathered in memory as Asset entries grouped by
 * bundle name, then checked for clashes, and only then written as bundles, followed by the index,
 * the version lists and the package. OwnedFolder clears away files no longer produced, and
 * PackState lets an incremental run skip bundles whose inputs and output are unchanged. Faults in
 * the source are thrown as runtime errors that name the file at fault.
 */
#include "app/ContentPacker.h"

#include <algorithm>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Material.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/VideoClip.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Text.h"
#include "engine/io/FileUtil.h"
#include "engine/lua/BaseScripts.h"
#include "engine/lua/Bytecode.h"
#include "engine/skeletal/SkeletonAsset.h"
#include "host/core/GameConst.h"
#include "host/core/GameSetting.h"
#include "host/resources/AssetConfig.h"
#include "host/util/UpdateSignature.h"
#include "host/util/Util.h"

namespace fs = std::filesystem;

namespace app {
namespace {

const std::string kExt = ".u3dres";
// Appended to the whole image name, extension included: the sheet of "hero.png" is
// "hero.png.sprites.json".
const std::string kSpriteSheetSuffix = ".sprites.json";
// A skeleton and the atlas beside it become one asset; the atlas's texture stays an asset.
const std::string kSkeletonSuffix = ".skel.json";
const std::string kAtlasSuffix = ".atlas.json";
const std::string kScriptExt = ".lua";
// Scripts below this folder are read as files of their own rather than looked up in a bundle.
const std::string kLooseFolder = "configtable";
const std::string kLooseSuffix = ".lua.bytes";
const std::string kLuaConfig = "luaconfig.u3dres";
// A runtime looks its scripts up below the prefix of its own processor width.
const char* const kWidths[] = {"Lua32", "Lua64"};
// The one width that can be given bytecode; see Payload().
const std::string kBytecodeWidth = "Lua64";

// One entry of a bundle, made from a file below assets/ by ReadAssets() or from a script by
// Place(). WriteBundles() moves `record` and `payload` out, so after that step just the paths, the
// bundle name and the references still hold their values.
struct Asset {
    std::string path;  // asset path, '/'-separated, relative to SRC/assets
    fs::path file;     // the source file; for a built-in script, its name
    std::string bundle;
    engine::BundleAssetRecord record;
    std::vector<uint8_t> payload;
    std::vector<std::string> references;  // asset paths this asset refers to
};

// A script while ReadScripts() works on it; `bytecode` stays empty until the compile loop fills
// it. Place() copies what it needs, so the list can be dropped afterwards.
struct Script {
    std::string rel;    // below SRC/lua, "a/b/c.lua"
    std::string where;  // what an error names: the source file, or the built-in script
    std::string source;
    std::string bytecode = {};
};

// A script served as a separate file; `where` is kept so that a name clash can name both sources.
struct LooseScript {
    std::string where;
    std::string payload;
};

// These defaults hold when pack.json is missing or leaves a key out. `resources` keeps its
// trailing slash because Layout() and the remote configuration join it as plain text.
struct Settings {
    std::string os = "android";
    std::string resources = "res/";
    std::string version = "1.0";
};

// The size test has to come first: with a suffix longer than the string the subtraction would wrap
// round to a huge offset.
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

using engine::Lower;

std::string Extension(const std::string& path) {
    // For a path without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is
    // taken as the file name. Cutting the folders off first keeps a dot in a folder name from
    // passing for an extension.
    std::string file = path.substr(path.rfind('/') + 1);
    size_t dot = file.rfind('.');
    return dot == std::string::npos ? "" : Lower(file.substr(dot));
}

// Where the reader stands in a document, kept up as it goes, so that a value it cannot take
// is named by its place ("sprites[2].rect[0]").
class JsonPlace {
public:
    // Handed to the JSON parser as its callback. `levels_` is a stack with one entry per open
    // object or array; the opening event pushes, the closing one pops, so the stack describes the
    // position of the value being read when the parser throws.
    bool Track(nlohmann::json::parse_event_t event, const nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                levels_.push_back({event == Event::array_start, 0, {}});
                break;
            case Event::key:
                levels_.back().key = parsed.get<std::string>();
                break;
            case Event::object_end:
            case Event::array_end:
                levels_.pop_back();
                // The container that just closed was itself a value of the one around it, so the
                // outer list moves on by one. Doing this before the pop would count it in the
                // wrong list.
                Done();
                break;
            case Event::value:
                Done();
                break;
        }
        // True tells the parser to keep the value; false would drop it from the result.
        return true;
    }

    // For the third sprite's first rect number the stack holds key "sprites", index 2, key "rect",
    // index 0, which joins to "sprites[2].rect[0]". The dot is left out before the first key.
    std::string Path() const {
        std::string path;
        for (const Level& level : levels_)
            path += level.list ? "[" + std::to_string(level.index) + "]"
                               : (path.empty() ? "" : ".") + level.key;
        return path.empty() ? "(top)" : path;
    }

private:
    // The index advances when an element is finished, not when it starts, so during reading it is
    // the zero-based number of the current element. In an object the next key event replaces the
    // name instead.
    void Done() {
        if (!levels_.empty() && levels_.back().list) ++levels_.back().index;
    }
    struct Level {
        bool list;
        size_t index;     // of the element being read, in a list
        std::string key;  // of the member being read, in an object
    };
    std::vector<Level> levels_;
};

// Reads a JSON file so that an error carries the file's name. The parse_error handler must stand
// before the general one, which is its base class and would otherwise catch it too; a syntax error
// already tells its own position, so the tracked place is added just to the other kind.
nlohmann::json ReadJson(const fs::path& file) {
    std::string text = engine::file::ReadText(file);
    JsonPlace place;
    try {
        return nlohmann::json::parse(
            text, [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
                return place.Track(event, parsed);
            });
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    } catch (const nlohmann::json::exception& e) {
        // Valid JSON the reader cannot hold, such as a number beyond any double (1e999).
        throw std::runtime_error(file.string() + ": " + place.Path() +
                                 ": a value too large to read (" + e.what() + ")");
    }
}

// Settles the settings in three layers: the built-in defaults, then pack.json, then the version in
// the package's GameSetting.xml. Both files may be missing.
Settings ReadSettings(const fs::path& src) {
    Settings s;
    fs::path packFile = src / "pack.json";
    if (fs::exists(packFile)) {
        nlohmann::json j = ReadJson(packFile);
        // An absent key leaves the default alone, while a present one must be a non-empty string.
        // That refusal is also what makes the call of back() on `resources` below valid.
        auto text = [&](const char* key, std::string& into) {
            if (!j.contains(key)) return;
            if (!j[key].is_string() || j[key].get<std::string>().empty())
                throw std::runtime_error(packFile.string() + ": '" + key +
                                         "' must be a non-empty string");
            into = j[key].get<std::string>();
        };
        text("os", s.os);
        text("resources", s.resources);
        text("version", s.version);
        if (s.resources.back() != '/')
            throw std::runtime_error(packFile.string() +
                                     ": 'resources' must end with '/', it is joined as it stands");
    }
    // The package's own settings name the version the host will ask for; they win.
    fs::path setting = src / "package" / "assets" / "GameSetting.xml";
    if (fs::exists(setting))
        s.version =
            host::GameSetting::Parse(engine::file::ReadText(setting), setting.string()).version;
    return s;
}

// Gives pairs of '/'-separated path relative to `root` and real path. A missing root yields an
// empty list, which makes the source folders read through it optional. Files whose own name starts
// with a dot are left out.
std::vector<std::pair<std::string, fs::path>> ListFiles(const fs::path& root, bool recursive) {
    std::vector<std::pair<std::string, fs::path>> files;
    if (!fs::exists(root)) return files;
    auto take = [&](const fs::directory_entry& e) {
        if (!e.is_regular_file()) return;
        std::string name = e.path().filename().string();
        if (name.empty() || name[0] == '.') return;
        files.emplace_back(fs::relative(e.path(), root).generic_string(), e.path());
    };
    if (recursive)
        for (const auto& e : fs::recursive_directory_iterator(root)) take(e);
    else
        for (const auto& e : fs::directory_iterator(root)) take(e);
    // Directory iteration has no set order. Sorting gives the same order on each machine, and with
    // it the same order of entries in a bundle.
    std::sort(files.begin(), files.end());
    return files;
}

// Any string in a template that names another asset of the tree is a reference to it.
void CollectPaths(const nlohmann::json& j, const std::set<std::string>& known,
                  std::vector<std::string>& out) {
    // A string counts when it equals a complete asset path; object keys are not looked at, as
    // iterating an object visits its values. The same path may be collected more than once, which
    // does no harm because Manifest() gathers bundles in sets.
    if (j.is_string()) {
        if (known.count(j.get<std::string>())) out.push_back(j.get<std::string>());
    } else if (j.is_structured()) {
        for (const auto& child : j) CollectPaths(child, known, out);
    }
}

// Builds the metadata of one sprite and fills in defaults for what the sheet leaves out.
// DescribeTexture() passes a null value for an image without a sheet, and then `contains` is false
// for each key and the defaults describe the whole texture.
nlohmann::ordered_json SpriteMeta(const nlohmann::json& s, const fs::path& sheet, int w, int h) {
    // Returns the fallback for a missing key, but refuses a list of the wrong length or with
    // anything but numbers in it.
    auto numbers = [&](const char* key, size_t count, std::vector<float> fallback) {
        if (!s.contains(key)) return fallback;
        const auto& v = s[key];
        if (!v.is_array() || v.size() != count ||
            !std::all_of(v.begin(), v.end(), [](const auto& x) { return x.is_number(); }))
            throw std::runtime_error(sheet.string() + ": sprite '" + s.value("name", "") + "': '" +
                                     key + "' must be " + std::to_string(count) + " numbers");
        return v.get<std::vector<float>>();
    };
    std::vector<float> rect = numbers("rect", 4, {0, 0, float(w), float(h)});
    // The rectangle must have an area and may touch the texture's edges. On a 64x32 texture [48,
    // 0, 16, 32] passes, since 48 + 16 is 64, whereas [50, 0, 16, 32] would reach 66 and is
    // refused.
    if (rect[0] < 0 || rect[1] < 0 || rect[2] <= 0 || rect[3] <= 0 || rect[0] + rect[2] > w ||
        rect[1] + rect[3] > h)
        throw std::runtime_error(sheet.string() + ": sprite '" + s.value("name", "") +
                                 "' lies outside the " + std::to_string(w) + "x" +
                                 std::to_string(h) + " texture");
    nlohmann::ordered_json meta;
    meta["rect"] = rect;
    meta["pivot"] = numbers("pivot", 2, {0.5f, 0.5f});
    meta["border"] = numbers("border", 4, {0, 0, 0, 0});
    meta["pixelsPerUnit"] = s.contains("pixelsPerUnit") && s["pixelsPerUnit"].is_number()
                                ? s["pixelsPerUnit"].get<float>()
                                : 100.0f;
    return meta;
}

// Expects `payload` and the record's name to be filled in already. The image's size comes from its
// bytes and is the bound that the sprites are checked against.
void DescribeTexture(Asset& a) {
    a.record.type = "Texture2D";
    a.record.meta = engine::Texture2D::Probe(a.payload, a.file.string());
    int w = a.record.meta["width"], h = a.record.meta["height"];
    fs::path sheet = a.file;
    sheet += kSpriteSheetSuffix;
    if (!fs::exists(sheet)) {
        // A plain image is also a sprite of its own name, covering all of it.
        a.record.subassets.push_back({a.record.name, "Sprite", SpriteMeta({}, sheet, w, h)});
        return;
    }
    nlohmann::json j = ReadJson(sheet);
    if (!j.contains("sprites") || !j["sprites"].is_array())
        throw std::runtime_error(sheet.string() + ": expected {\"sprites\": [...]}");
    // Sprites are looked at by name within one sheet, so a repeated name stops the pack instead of
    // leaving two subassets that cannot be told apart.
    std::set<std::string> names;
    for (const auto& s : j["sprites"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
            throw std::runtime_error(sheet.string() + ": every sprite needs a \"name\"");
        std::string name = s["name"];
        if (!names.insert(name).second)
            throw std::runtime_error(sheet.string() + ": sprite '" + name + "' appears twice");
        a.record.subassets.push_back({name, "Sprite", SpriteMeta(s, sheet, w, h)});
    }
}

// The skeleton is checked against its atlas here, so that a fault stops the pack naming the
// file and the place in it rather than the game at load.
void DescribeSkeleton(Asset& a, const std::set<std::string>& known) {
    a.record.type = "SkeletonData";
    // "hero.skel.json" is the skeleton "hero".
    a.record.name.resize(a.record.name.size() - std::string(".skel").size());
    // The payload is what Pack() makes of the skeleton file, not the file's raw bytes, so
    // Describe() comes here before it reads anything.
    std::string payload = engine::skeletal::SkeletonAsset::Pack(a.file);
    a.payload.assign(payload.begin(), payload.end());
    fs::path atlas = engine::skeletal::SkeletonAsset::AtlasFileOf(a.file);
    fs::path texture = engine::skeletal::SkeletonAsset::TextureFileOf(atlas);
    // The texture's place relative to the skeleton file is joined to the skeleton's asset folder
    // and then normalised, because `known` holds plain paths. For "chars/hero.skel.json" with its
    // texture at "../shared/hero.png" the join gives "chars/../shared/hero.png", which becomes
    // "shared/hero.png".
    std::string texturePath =
        (fs::path(a.path).parent_path() / fs::relative(texture, a.file.parent_path()))
            .lexically_normal()
            .generic_string();
    if (!known.count(texturePath))
        throw std::runtime_error(atlas.string() + ": texture: '" + texturePath +
                                 "' is not an asset of this tree");
    a.record.meta["texture"] = texturePath;
    // Recorded as a reference as well as in the metadata, so that Manifest() makes the texture's
    // bundle a dependency of the skeleton's.
    a.references.push_back(texturePath);
}

// Fills in the type, metadata, payload and references of an asset whose `path` and `file` are set.
// `known` must already hold the path of each asset in the tree, since a reference may point to one
// that comes later in the list.
void Describe(Asset& a, const std::set<std::string>& known) {
    a.record.name = host::AssetConfig::AssetName(a.path);
    a.record.entry = a.path;
    a.record.path = a.path;
    std::string ext = Extension(a.path);
    std::string source = a.file.string();
    // Tested ahead of the extensions: the extension of "hero.skel.json" is just ".json", which
    // would fall through to TextAsset below.
    if (EndsWith(Lower(a.path), kSkeletonSuffix)) {
        DescribeSkeleton(a, known);
        return;
    }
    a.payload = engine::file::ReadAll(a.file);
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
        DescribeTexture(a);
    } else if (ext == ".prefab") {
        a.record.type = "Template";
        std::string text(a.payload.begin(), a.payload.end());
        // Parsed to find references; what goes into the bundle is still the source text in
        // `payload`. A string that matches no asset is taken as ordinary text here, whereas an
        // unknown texture of a material is an error.
        auto parsed = engine::Template::Parse(text, source);
        CollectPaths(parsed->Description(), known, a.references);
    } else if (ext == ".mat") {
        a.record.type = "Material";
        nlohmann::json j = ReadJson(a.file);
        for (const std::string& ref : engine::Material::ReferencedPaths(j)) {
            if (!known.count(ref))
                throw std::runtime_error(source + ": texture '" + ref +
                                         "' is not an asset of this tree");
            a.references.push_back(ref);
        }
    } else if (ext == ".ttf" || ext == ".otf") {
        a.record.type = "Font";
    } else if (ext == ".wav" || ext == ".ogg" || ext == ".mp3" || ext == ".m4a") {
        a.record.type = "AudioClip";
        // The prober takes the extension without its dot, "ogg" for ".ogg".
        a.record.meta = engine::AudioClip::Probe(a.payload, ext.substr(1), source);
    } else if (ext == ".mp4" || ext == ".m4v" || ext == ".mov") {
        a.record.type = "VideoClip";
        a.record.meta = engine::VideoClip::Probe(a.payload, ext.substr(1), source);
    } else {
        // Any other extension is packed as raw bytes under this type, so a new file kind needs a
        // branch above to be treated as anything else.
        a.record.type = "TextAsset";
    }
}

// `where` is what an error names: the file whose path this is.
std::string BundleOf(const host::AssetConfig::Map& config, const std::string& path,
                     const std::string& where, const fs::path& configFile) {
    // There are three ways to fail: the path or its configuration is refused with an exception,
    // the folder has no key at all, or the key's kind yields no name. Each is turned into an error
    // that names `where`.
    std::optional<std::string> name;
    try {
        name = host::AssetConfig::BundleName(config, path, kExt);
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(where + ": " + e.what());
    }
    std::string top = path.substr(0, path.find('/'));
    if (!name)
        throw std::runtime_error(where + ": no key for folder '" + top + "' in " +
                                 configFile.string());
    // With nothing in front of the extension there is no bundle name, which is how a kind that
    // stands for no bundle shows itself here.
    if (*name == kExt)
        throw std::runtime_error(where + ": the kind given for its folder in " +
                                 configFile.string() + " is not a bundle kind (1 to 4)");
    return *name;
}

// "Lua64/configtable/Item.lua" -> "lua64_configtable_item.lua.bytes"
std::string LooseName(const std::string& width, const std::string& rel) {
    // Expects `rel` to end in ".lua". Flattening the folders can make two scripts alike:
    // "configtable/a/b.lua" and "configtable/a_b.lua" both become
    // "lua64_configtable_a_b.lua.bytes" for Lua64. Place() refuses such a pair.
    std::string name = width + "/" + rel.substr(0, rel.size() - kScriptExt.size());
    std::replace(name.begin(), name.end(), '/', '_');
    return Lower(name) + kLooseSuffix;
}

// Walks a bytecode dump (header, then length-prefixed prototypes) far enough to find the
// constant tables, to put their hash parts in a fixed order.
class DumpWalker {
public:
    // Keeps references to both arguments and rewrites the dump in place, so they must outlive the
    // walker.
    DumpWalker(std::string& dump, const std::string& where) : dump_(dump), where_(where) {}

    void SortTemplateTables() {
        const uint32_t kStripped = 2;
        // The LuaJIT signature, ESC 'L' 'J'. Because || evaluates from left to right, the three
        // reads consume the bytes in order.
        if (Byte() != 0x1b || Byte() != 'L' || Byte() != 'J') Fail();
        Byte();  // version
        uint32_t flags = Uleb();
        if (!(flags & kStripped)) Skip(Uleb());  // chunk name
        // Each prototype is preceded by its length in bytes; a length of zero ends the dump.
        while (size_t length = Uleb()) {
            size_t end = pos_ + length;
            if (end > dump_.size()) Fail();
            Skip(4);  // flags, parameters, frame size, upvalue count
            // The byte just skipped last is the upvalue count, needed below to step over the
            // upvalue references.
            size_t upvalues = static_cast<uint8_t>(dump_[pos_ - 1]);
            size_t constants = Uleb();
            Uleb();  // numbers
            size_t instructions = Uleb();
            // An unstripped prototype gives the size of its debug information here, and the two
            // line fields follow only when that size is not zero. Reading them regardless would
            // shift everything after them.
            if (!(flags & kStripped) && Uleb() != 0) {
                Uleb();  // first line
                Uleb();  // line count
            }
            // Instructions take four bytes and upvalue references two: 10 instructions and 2
            // upvalues make 44 bytes. After them comes the first constant.
            Skip(instructions * 4 + upvalues * 2);
            for (size_t i = 0; i < constants; ++i) Constant();
            // Still the right place after the sorting, since that rearranges bytes within a table
            // without changing its length.
            pos_ = end;  // the numbers and the debug information hold no tables
        }
    }

private:
    // Tags of a prototype's constants. From kString on, the tag also carries the length: a tag of
    // 8 is a string of 8 - 5 = 3 bytes.
    enum : uint32_t { kChild, kTable, kInt64, kUint64, kComplex, kString };
    // Tags of the keys and values inside a table constant, a separate numbering from the one
    // above. The first three have no bytes after the tag, and from kKeyString on the tag again
    // includes a string's length.
    enum : uint32_t { kNil, kFalse, kTrue, kInt, kNumber, kKeyString };

    [[noreturn]] void Fail() const {
        throw std::runtime_error(where_ + ": the compiler wrote bytecode of an unknown layout");
    }
    uint8_t Byte() {
        if (pos_ >= dump_.size()) Fail();
        return static_cast<uint8_t>(dump_[pos_++]);
    }
    // Reads a variable-length number: seven bits per byte, lowest group first, the high bit set on
    // all bytes but the last. The bytes e5 8e 26 give 101 + 14 * 128 + 38 * 16384 = 624485. Bits
    // beyond the 32nd are dropped, but their bytes are still consumed so that the position stays
    // right.
    uint32_t Uleb() {
        uint32_t value = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t b = Byte();
            if (shift < 32) value |= static_cast<uint32_t>(b & 0x7f) << shift;
            if (b < 0x80) return value;
        }
    }
    void Skip(size_t n) {
        // Compared with what is left instead of adding to `pos_`, so that a huge length cannot
        // wrap the sum. The subtraction is sound because `pos_` never passes the end of the dump.
        if (n > dump_.size() - pos_) Fail();
        pos_ += n;
    }

    // Steps over one constant, which must consume exactly its bytes, or the next tag would be read
    // from the wrong place. Tables are the one kind that is also changed. A child prototype has no
    // bytes beyond its tag.
    void Constant() {
        uint32_t type = Uleb();
        if (type == kTable) {
            size_t array = Uleb(), hash = Uleb();
            // The array part is stepped over as it stands: its values have no keys written beside
            // them, so their order is their meaning.
            for (size_t i = 0; i < array; ++i) TableValue();
            size_t start = pos_;
            std::vector<std::string> entries;
            // Cuts out each key with its value as one run of raw bytes. The pair has to stay
            // together, so sorting works on whole entries.
            for (size_t i = 0; i < hash; ++i) {
                size_t entry = pos_;
                TableValue();
                TableValue();
                entries.push_back(dump_.substr(entry, pos_ - entry));
            }
            std::sort(entries.begin(), entries.end());
            // Writes the sorted entries back over the same stretch. All of them were copied out
            // first, so nothing is lost by overwriting, and the total length is equal, so `pos_`
            // already stands behind the table.
            for (const std::string& e : entries) {
                dump_.replace(start, e.size(), e);
                start += e.size();
            }
        } else if (type == kInt64 || type == kUint64) {
            Uleb();
            Uleb();
        } else if (type == kComplex) {
            for (int i = 0; i < 4; ++i) Uleb();
        } else if (type >= kString) {
            Skip(type - kString);
        }
    }
    void TableValue() {
        uint32_t type = Uleb();
        if (type == kInt) {
            Uleb();
        } else if (type == kNumber) {
            Uleb();
            Uleb();
        } else if (type >= kKeyString) {
            Skip(type - kKeyString);
        }
    }

    std::string& dump_;
    const std::string& where_;
    size_t pos_ = 0;
};

// A table constructor with constant keys is dumped with its hash part in node order, which
// follows a string hash the runtime seeds afresh for every state: the same script would give
// other bytes on every pack. Loading inserts the entries one by one, so any order loads the
// same table; sorting them makes the bytes a function of the script alone.
std::string Deterministic(std::string dump, const std::string& where) {
    DumpWalker(dump, where).SortTemplateTables();
    return dump;
}

// Dependencies of dependencies come first, so opening in list order never meets a bundle whose
// own dependencies are still closed.
void Closure(const std::string& bundle, const std::map<std::string, std::set<std::string>>& direct,
             std::set<std::string>& seen, std::vector<std::string>& out) {
    // Walks the direct dependencies depth first and appends a bundle after its own dependencies:
    // if A needs B and B needs C, the list for A is C, B. A bundle that needs no other has no
    // entry in `direct` and adds nothing.
    auto it = direct.find(bundle);
    if (it == direct.end()) return;
    for (const std::string& d : it->second) {
        // `seen` drops a bundle reached by a second route and ends the recursion when bundles
        // depend on each other in a circle.
        if (!seen.insert(d).second) continue;
        Closure(d, direct, seen, out);
        out.push_back(d);
    }
}

// One entry of a version list, in the form name|MD5|size in bytes.
std::string VersionLine(const std::string& name, const fs::path& file) {
    return name + "|" + host::Util::MD5File(file.string()) + "|" +
           std::to_string(fs::file_size(file));
}

// Puts newlines between the lines and none after the last; an empty list gives an empty string.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
}

// A missing or unreadable file counts as different. The sizes are compared first, so a file of
// another length is not read at all.
bool SameBytes(const fs::path& file, std::span<const uint8_t> bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) != bytes.size() || ec)
        return false;
    std::vector<uint8_t> old = engine::file::ReadAll(file);
    return std::equal(old.begin(), old.end(), bytes.begin(), bytes.end());
}

// A durable write costs a sync; output that already holds these bytes is left as it is, which
// also keeps its time stamp for tools that watch the tree.
bool WriteIfChanged(const fs::path& file, std::span<const uint8_t> bytes) {
    // The result tells whether the file was written; WriteLooseScripts() uses it to fill the
    // report's list of changes.
    if (SameBytes(file, bytes)) return false;
    engine::file::WriteAtomic(file, bytes);
    return true;
}

bool WriteIfChanged(const fs::path& file, std::string_view text) {
    return WriteIfChanged(file,
                          std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void CopyFile(const fs::path& from, const fs::path& to) {
    engine::file::CreateDirectories(to.parent_path());
    WriteIfChanged(to, engine::file::ReadAll(from));
}

// What an earlier incremental run wrote: per output file, a digest of everything that went
// into it, and the size and time stamp it was left with, so that a file changed behind the
// packer's back is written again.
class PackState {
public:
    explicit PackState(fs::path file) : file_(std::move(file)) {
        std::error_code ec;
        if (!fs::exists(file_, ec)) return;
        try {
            state_ = nlohmann::json::parse(engine::file::ReadText(file_));
        } catch (const std::exception&) {
            state_ = nlohmann::json::object();  // a damaged state only costs a full pack
        }
        // Valid JSON that is not an object is treated like a damaged state, because the lookups
        // below go by member name.
        if (!state_.is_object()) state_ = nlohmann::json::object();
    }

    // The remembered digest of `output`'s content, when it still stands as it was left.
    std::optional<std::string> Digest(const std::string& name, const fs::path& output,
                                      const std::string& key) const {
        // A digest is given back just when the inputs' key matches and the output still has the
        // size and time stamp noted for it. Any miss returns nothing, and the caller packs the
        // bundle anew.
        auto it = state_.find(name);
        if (it == state_.end() || !it->is_object() || it->value("key", "") != key)
            return std::nullopt;
        std::error_code ec;
        auto size = fs::file_size(output, ec);
        if (ec || size != it->value("size", uint64_t{0}) || Stamp(output) != it->value("stamp", ""))
            return std::nullopt;
        return it->value("md5", "");
    }
    // Call it after the output is written, since the size and the time stamp are taken from the
    // file on disk.
    void Remember(const std::string& name, const fs::path& output, const std::string& key,
                  const std::string& md5) {
        state_[name] = {
            {"key", key}, {"md5", md5}, {"size", fs::file_size(output)}, {"stamp", Stamp(output)}};
    }
    void Save() const { WriteIfChanged(file_, state_.dump(1)); }

private:
    // The time stamp as a raw tick count in text form, meant for comparing for equality and not as
    // a date.
    static std::string Stamp(const fs::path& file) {
        std::error_code ec;
        auto t = fs::last_write_time(file, ec);
        return ec ? "" : std::to_string(t.time_since_epoch().count());
    }

    fs::path file_;
    nlohmann::json state_ = nlohmann::json::object();
};

// A folder that only the pack step writes. Files of an earlier run whose source is gone
// would otherwise linger there, listed by nobody, and still be served or extracted.
class OwnedFolder {
public:
    explicit OwnedFolder(fs::path dir) : dir_(std::move(dir)) {
        engine::file::CreateDirectories(dir_);
    }
    // The path to write `name` to; it survives RemoveTheRest.
    fs::path Write(const std::string& name) {
        // Nothing is written here; the name is just noted as still in use. It must therefore be
        // called for an output that is left unchanged too, or RemoveTheRest() would delete it.
        written_.insert(name);
        return dir_ / name;
    }
    // A path for reading, which does not count as a use: a file reached in this way alone is still
    // removed.
    fs::path operator/(const std::string& name) const { return dir_ / name; }
    // Call it after the last Write(), as whatever has not been noted by then goes. Subfolders and
    // files with a leading dot are not listed by ListFiles() and so stay.
    void RemoveTheRest() const {
        for (const auto& [name, file] : ListFiles(dir_, false))
            if (!written_.count(name)) fs::remove(file);
    }

private:
    fs::path dir_;
    std::set<std::string> written_;
};

// One run of the pipeline, step by step; each step reads what the ones before it left.
class Job {
public:
    // The settings and the configuration are read before `game_` and `data_` create their folders,
    // so a fault in either stops the run with the output tree untouched.
    explicit Job(const ContentPacker::Options& options)
        : options_(options),
          src_(options.source),
          settings_(ReadSettings(src_)),
          configFile_(src_ / "assetconfig.txt"),
          config_(ReadConfig(configFile_)),
          hasScripts_(HasScriptFolder(src_)),
          report_(Layout(options, settings_)),
          game_(report_.gameFolder),
          data_(report_.dataFolder),
          state_(options.out / ".pack-state.json") {}

    ContentPacker::Report Run() {
        // Comes first because the steps below look bundles up in `config_`, and a tree with
        // scripts needs the width keys there.
        AddScriptKeys();
        ReadAssets();
        ReadScripts();
        // Has to stand between gathering and writing: the previous steps have filled `bundles_`
        // completely, and the next one moves the records away.
        RefuseClashes();
        WriteBundles();
        WriteLooseScripts();
        WriteIndexAndConfig();
        WriteDataFiles();
        WriteVersionLists();
        WriteRemoteConfig();
        WritePackage();
        // After WritePackage(), which copies build-settings.json from the source and would
        // overwrite the key.
        NamePublicKey();
        // Cleaning comes after the last step that writes, so that a run stopped by an error has
        // not yet deleted the files of the earlier one.
        game_.RemoveTheRest();
        data_.RemoveTheRest();
        if (options_.incremental) state_.Save();
        std::string scripts =
            hasScripts_ ? ", " + std::to_string(report_.scripts) + " scripts" : "";
        Say("pack: " + std::to_string(report_.assets) + " assets" + scripts + " in " +
            std::to_string(report_.bundles.size()) + " bundles -> " + options_.out.string());
        return report_;
    }

private:
    // Where everything goes, before anything is written.
    static ContentPacker::Report Layout(const ContentPacker::Options& options, const Settings& s) {
        // With the default settings the bundles go to server/res/android and the data files to
        // server/res/data below the output folder.
        ContentPacker::Report report;
        report.serverRoot = options.out / "server";
        report.gameFolder = report.serverRoot / (s.resources + s.os);
        report.dataFolder = report.serverRoot / (s.resources + "data");
        report.package = options.out / "package";
        return report;
    }

    static host::AssetConfig::Map ReadConfig(const fs::path& file) {
        if (!fs::exists(file))
            throw std::runtime_error(file.string() + ": missing; it maps asset folders to bundles");
        return host::AssetConfig::Parse(engine::file::ReadText(file), file.string());
    }

    static bool HasScriptFolder(const fs::path& src) {
        fs::path folder = src / "lua";
        if (fs::exists(folder) && !fs::is_directory(folder))
            throw std::runtime_error(folder.string() + ": expected a folder of scripts");
        return fs::exists(folder);
    }

    void Say(const std::string& line) const {
        if (options_.progress) options_.progress(line);
    }

    // Works in two passes. The first collects the paths so that Describe() can check references in
    // either direction; the second fills in the assets and groups them by bundle.
    void ReadAssets() {
        std::set<std::string> known;
        for (auto& [path, file] : ListFiles(src_ / "assets", true)) {
            // Sprite sheets and atlases are read together with their image or skeleton and do not
            // become assets of their own.
            if (EndsWith(path, kSpriteSheetSuffix) || EndsWith(Lower(path), kAtlasSuffix)) continue;
            known.insert(path);
            Asset& a = assets_.emplace_back();
            a.path = path;
            a.file = file;
        }
        for (size_t i = 0; i < assets_.size(); ++i) {
            Asset& a = assets_[i];
            // Reports the first asset, then one in 500, and the last: for 1200 assets the lines
            // say 1, 501, 1001 and 1200.
            if (i % 500 == 0 || i + 1 == assets_.size())
                Say("pack: reading assets " + std::to_string(i + 1) + "/" +
                    std::to_string(assets_.size()));
            Describe(a, known);
            a.bundle = BundleOf(config_, a.path, a.file.string(), configFile_);
            bundleOfPath_[a.path] = a.bundle;
            // The pointer stays valid because the first pass has already added all elements to
            // `assets_`; growing the vector from here on would leave `bundles_` dangling.
            bundles_[a.bundle].push_back(&a);
        }
        report_.assets = assets_.size();
    }

    // The runtime names script bundles by the same configuration as asset bundles, so a
    // width without a key of its own gets one, both here and in the shipped configuration.
    void AddScriptKeys() {
        if (!hasScripts_) return;
        for (const char* width : kWidths)
            if (config_.emplace(width, 1).second)
                Say("pack: " + configFile_.string() + " has no key " + width + ", adding " + width +
                    "|1");
    }

    // Collects the game's and the built-in scripts, compiles them, and places each one once per
    // processor width. Without a lua folder nothing is packed, the built-in scripts included.
    void ReadScripts() {
        if (!hasScripts_) return;
        std::vector<Script> scripts;
        for (auto& [rel, file] : ListFiles(src_ / "lua", true))
            if (EndsWith(rel, kScriptExt)) {
                std::vector<uint8_t> bytes = engine::file::ReadAll(file);
                scripts.push_back({rel, file.string(), std::string(bytes.begin(), bytes.end())});
            }
        // The binding layer's scripts are loaded by the same file source as the game's.
        for (const engine::lua::BaseScript& base : engine::lua::BaseScripts()) {
            // Both would be packed under one path, so the game's script is refused and its file
            // named.
            auto game = std::find_if(scripts.begin(), scripts.end(),
                                     [&](const Script& s) { return s.rel == base.file; });
            if (game != scripts.end())
                throw std::runtime_error(game->where +
                                         ": this path belongs to the built-in script " + base.file +
                                         "; rename the game's script");
            scripts.push_back({base.file, "built-in script " + base.file, base.source});
        }
        // Sorted again because the built-in scripts were added at the end; the order decides the
        // order of entries in the bundles.
        std::sort(scripts.begin(), scripts.end(),
                  [](const Script& a, const Script& b) { return a.rel < b.rel; });
        for (size_t i = 0; i < scripts.size(); ++i) {
            Script& s = scripts[i];
            if (i % 500 == 0 || i + 1 == scripts.size())
                Say("pack: compiling scripts " + std::to_string(i + 1) + "/" +
                    std::to_string(scripts.size()));
            // Compiled even when only source ships, so that a syntax error stops the pack
            // instead of the game.
            try {
                // The compiler is given the relative path, so nothing of where the source tree
                // lies can enter the bytecode. The full path is added to the error instead.
                s.bytecode = engine::lua::CompileToBytecode(s.source, s.rel);
            } catch (const std::runtime_error& e) {
                throw std::runtime_error(s.where + ": " + e.what());
            }
            s.bytecode = Deterministic(std::move(s.bytecode), s.where);
        }
        // Each script goes out twice, as "Lua32/..." and "Lua64/...", though the report counts it
        // once.
        for (const std::string width : kWidths)
            for (const Script& s : scripts) Place(width, s);
        report_.scripts = scripts.size();
    }

    // The 64-bit runtime dumps bytecode for its two-slot frame layout, which a 32-bit runtime
    // refuses to load; the 32-bit copies therefore always keep the source.
    const std::string& Payload(const std::string& width, const Script& s) const {
        // Returns a reference into `s`, which the callers copy from while the script still exists.
        return options_.bytecode && width == kBytecodeWidth ? s.bytecode : s.source;
    }

    void Place(const std::string& width, const Script& s) {
        // A test for "starts with"; the added slash keeps a folder such as "configtables" from
        // matching.
        if (s.rel.rfind(kLooseFolder + "/", 0) == 0) {
            std::string name = LooseName(width, s.rel);
            auto [it, fresh] = loose_.emplace(name, LooseScript{s.where, Payload(width, s)});
            if (!fresh)
                throw std::runtime_error(s.where + " and " + it->second.where +
                                         " would both be the loose script " + name);
            return;
        }
        // A module is required by its path without the extension, a file run by name keeps
        // it; where the configuration names different bundles for the two, both hold it.
        std::string modulePath = width + "/" + s.rel.substr(0, s.rel.size() - kScriptExt.size());
        std::string file = width + "/" + s.rel;
        // Being a set, it holds one name when both lookups agree, so the script is then stored
        // once.
        std::set<std::string> bundles{BundleOf(config_, modulePath, s.where, configFile_),
                                      BundleOf(config_, file, s.where, configFile_)};
        // The folders are dropped: "a/b/c.lua" becomes "c.lua.bytes". Two scripts of the same file
        // name can therefore not share a bundle, which RefuseClashesIn() enforces.
        std::string name = s.rel.substr(s.rel.rfind('/') + 1) + ".bytes";
        const std::string& payload = Payload(width, s);
        for (const std::string& bundle : bundles) {
            Asset& a = scripts_.emplace_back();
            a.path = file;
            // For a built-in script this is a description and not a path; it serves the error
            // messages.
            a.file = s.where;
            a.bundle = bundle;
            a.record = {name, "TextAsset", file, file};
            a.payload.assign(payload.begin(), payload.end());
            bundles_[bundle].push_back(&a);
            scriptBundles_.insert(bundle);
        }
    }

    // Checks the bundle names against those WriteSingle() is given later, then the contents of
    // each bundle. The script list's name is reserved just when there are scripts, as it is not
    // written otherwise.
    void RefuseClashes() const {
        for (const auto& [bundle, members] : bundles_) {
            if (bundle == "index.u3dres" || bundle == "assetconfig.u3dres" ||
                (hasScripts_ && bundle == kLuaConfig))
                throw std::runtime_error(members.front()->file.string() + ": its bundle " + bundle +
                                         " is a name the pack step writes itself");
            RefuseClashesIn(bundle, members);
        }
    }

    static void RefuseClashesIn(const std::string& bundle, const std::vector<Asset*>& members) {
        std::map<std::pair<std::string, std::string>, const Asset*> seen;
        std::map<std::string, const Asset*> entries;
        for (const Asset* a : members) {
            // Name and type together must be unique, so a texture and a skeleton may both be
            // called "hero" in one bundle, but two textures may not.
            auto [it, fresh] = seen.emplace(std::pair(a->record.name, a->record.type), a);
            if (!fresh)
                throw std::runtime_error(a->file.string() + " and " + it->second->file.string() +
                                         " would both be the " + a->record.type + " '" +
                                         a->record.name + "' of bundle " + bundle);
            // Assets and scripts may share a bundle, and their entries come from two trees.
            auto [entry, freshEntry] = entries.emplace(a->record.entry, a);
            if (!freshEntry)
                throw std::runtime_error(a->file.string() + " and " + entry->second->file.string() +
                                         " would both be stored as '" + a->record.entry +
                                         "' in bundle " + bundle);
        }
    }

    // Lists for each bundle the other bundles to open before it. Asset references are first
    // reduced to direct links between bundles, then Closure() follows them to the end. A bundle
    // without dependencies still gets an entry, with an empty list.
    std::shared_ptr<engine::AssetBundleManifest> Manifest() const {
        std::map<std::string, std::set<std::string>> direct;
        for (const Asset& a : assets_)
            for (const std::string& ref : a.references)
                if (const std::string& other = bundleOfPath_.at(ref); other != a.bundle)
                    direct[a.bundle].insert(other);
        auto manifest = std::make_shared<engine::AssetBundleManifest>();
        for (const auto& [bundle, members] : bundles_) {
            // Starting with the bundle itself keeps it out of its own list when a circle leads
            // back to it.
            std::set<std::string> seen{bundle};
            std::vector<std::string> all;
            Closure(bundle, direct, seen, all);
            manifest->Set(bundle, std::move(all));
        }
        return manifest;
    }

    // Everything a bundle's bytes follow from: its table of contents and its payloads.
    static std::string BundleKey(const std::vector<Asset*>& members) {
        // Must run before the records and payloads are moved into the writer. The members' order
        // counts too, as it decides the order of both the table of contents and the digests.
        std::vector<engine::BundleAssetRecord> records;
        std::string all;
        for (const Asset* a : members) {
            records.push_back(a->record);
            all += host::Util::MD5(std::string(a->payload.begin(), a->payload.end()));
        }
        return host::Util::MD5(engine::BundleWriter::TableOfContents(records) + all);
    }

    void WriteBundles() {
        size_t done = 0;
        for (auto& [bundle, members] : bundles_) {
            // Noted as in use before the incremental check, so that a bundle that is skipped
            // survives the cleaning.
            fs::path file = game_.Write(bundle);
            report_.bundles.push_back(bundle);
            std::string progress = "pack: bundle " + std::to_string(++done) + "/" +
                                   std::to_string(bundles_.size()) + " " + bundle + " (" +
                                   std::to_string(members.size()) + " assets)";
            std::string key;
            if (options_.incremental) {
                key = BundleKey(members);
                // On a match the output is neither written nor hashed again; the remembered MD5
                // goes into the version list.
                if (auto md5 = state_.Digest(bundle, file, key)) {
                    digests_[bundle] = *md5;
                    Say(progress + ", unchanged");
                    continue;
                }
            }
            engine::BundleWriter writer;
            // Moving spares a second copy of the payloads in memory. Later steps must not read
            // them: Manifest() gets by with references and bundle names.
            for (Asset* a : members) writer.Add(std::move(a->record), std::move(a->payload));
            // Taken before writing, as the old bytes are gone afterwards. A bundle that did not
            // exist gives an empty string and so counts as changed.
            std::string before = Md5IfExists(file);
            writer.Write(file);
            std::string after = host::Util::MD5File(file.string());
            digests_[bundle] = after;
            if (after != before) report_.changed.push_back(bundle);
            if (options_.incremental) state_.Remember(bundle, file, key, after);
            Say(progress);
        }
    }

    static std::string Md5IfExists(const fs::path& file) {
        std::error_code ec;
        return fs::is_regular_file(file, ec) ? host::Util::MD5File(file.string()) : "";
    }

    // Bundles use the digest kept from writing them. Loose scripts have none there, so their files
    // are hashed now.
    std::string VersionLineOf(const std::string& name, const fs::path& file) const {
        auto it = digests_.find(name);
        if (it == digests_.end()) return VersionLine(name, file);
        return name + "|" + it->second + "|" + std::to_string(fs::file_size(file));
    }

    void WriteLooseScripts() {
        for (const auto& [name, script] : loose_) {
            if (WriteIfChanged(game_.Write(name), script.payload)) report_.changed.push_back(name);
            report_.looseFiles.push_back(name);
        }
        if (!loose_.empty()) Say("pack: " + std::to_string(loose_.size()) + " loose scripts");
    }

    // Writes a bundle with a single generated asset, following the same steps as WriteBundles().
    // These names are not in `bundles_`, so the manifest does not list them.
    void WriteSingle(const std::string& bundle, engine::BundleAssetRecord record,
                     const std::string& content) {
        fs::path file = game_.Write(bundle);
        report_.bundles.push_back(bundle);
        // Built before the record and its strings are moved into the writer below.
        std::string key =
            host::Util::MD5(record.name + "|" + record.type + "|" + record.entry + "|" + content);
        if (options_.incremental) {
            if (auto md5 = state_.Digest(bundle, file, key)) {
                digests_[bundle] = *md5;
                Say("pack: " + bundle + ", unchanged");
                return;
            }
        }
        engine::BundleWriter writer;
        writer.Add(std::move(record), std::vector<uint8_t>(content.begin(), content.end()));
        std::string before = Md5IfExists(file);
        writer.Write(file);
        std::string after = host::Util::MD5File(file.string());
        digests_[bundle] = after;
        if (after != before) report_.changed.push_back(bundle);
        if (options_.incremental) state_.Remember(bundle, file, key, after);
        Say("pack: " + bundle);
    }

    void WriteIndexAndConfig() {
        WriteSingle("index.u3dres",
                    {"AssetBundleManifest", "AssetBundleManifest", "AssetBundleManifest.json", ""},
                    Manifest()->ToJson());
        // Formatted from memory and not copied from the source, so that keys added by
        // AddScriptKeys() reach the runtime too.
        WriteSingle("assetconfig.u3dres", {"AssetConfig", "TextAsset", "AssetConfig.txt", ""},
                    host::AssetConfig::Format(config_));
        if (hasScripts_) {
            std::vector<std::string> names(scriptBundles_.begin(), scriptBundles_.end());
            WriteSingle(kLuaConfig, {"LuaConfig", "TextAsset", "LuaConfig.txt", ""},
                        JoinLines(names));
        }
        // The bundles above were added in name order, but these names came last and have to be
        // sorted in.
        std::sort(report_.bundles.begin(), report_.bundles.end());
    }

    // What the game folder serves: the bundles and the loose scripts, by name.
    std::vector<std::string> Served() const {
        std::vector<std::string> names = report_.bundles;
        names.insert(names.end(), report_.looseFiles.begin(), report_.looseFiles.end());
        std::sort(names.begin(), names.end());
        return names;
    }

    void WriteDataFiles() {
        // Listed with subfolders although none are allowed, so that a nested file is reported
        // instead of being silently left out.
        dataFiles_ = ListFiles(src_ / "data", true);
        for (const auto& [name, file] : dataFiles_) {
            if (name.find('/') != std::string::npos)
                throw std::runtime_error(file.string() +
                                         ": data files sit at the top of data/, without folders");
            CopyFile(file, data_.Write(name));
        }
    }

    // Writes the lists by which the host compares its files. It needs the bundles, loose scripts
    // and data files in place, because sizes and missing digests are read from them.
    void WriteVersionLists() {
        std::vector<std::string> gameLines, addLines, dataLines;
        for (const std::string& b : Served()) {
            gameLines.push_back(VersionLineOf(b, game_ / b));
            // An add-on stands in both lists: the full one and the one for add-ons.
            if (IsAddOn(b)) addLines.push_back(gameLines.back());
        }
        // Measured on the source file, whose bytes CopyFile() has just made the served copy equal
        // to.
        for (const auto& [name, file] : dataFiles_) dataLines.push_back(VersionLine(name, file));
        WriteIfChanged(game_.Write(host::GameConst::FileData), JoinLines(gameLines));
        WriteIfChanged(game_.Write(host::GameConst::AddFileData), JoinLines(addLines));
        WriteIfChanged(data_.Write(host::GameConst::FileDataTxt), JoinLines(dataLines));
        // Without a key the signature names are never passed to Write(), so signatures left by an
        // earlier signed run are removed at the end.
        if (options_.signKey.empty()) return;
        for (const char* list : {host::GameConst::FileData, host::GameConst::AddFileData})
            SignFile(game_ / list, game_.Write(host::UpdateSignature::SignatureName(list)));
        SignFile(data_ / host::GameConst::FileDataTxt,
                 data_.Write(host::UpdateSignature::SignatureName(host::GameConst::FileDataTxt)));
    }

    // Signs the text as read back from disk, so the list must be written first. The newline is
    // added after the signature and is not part of what is signed.
    void SignFile(const fs::path& file, const fs::path& signature) const {
        WriteIfChanged(
            signature,
            host::UpdateSignature::Sign(options_.signKey, engine::file::ReadText(file)) + "\n");
    }

    // The host verifies against the key the package names, so signing without naming it
    // would make a tree nobody checks.
    void NamePublicKey() const {
        fs::path file = report_.package / "build-settings.json";
        if (options_.signKey.empty() || !fs::exists(file)) return;
        // An ordered document, so that the other settings keep their places when the file is
        // written again.
        nlohmann::ordered_json settings =
            nlohmann::ordered_json::parse(engine::file::ReadText(file));
        settings["UpdatePublicKey"] = host::UpdateSignature::PublicKeyOf(options_.signKey);
        WriteIfChanged(file, settings.dump(2) + "\n");
    }

    void WriteRemoteConfig() const {
        fs::path out = report_.serverRoot / settings_.version / "config.txt";
        engine::file::CreateDirectories(out.parent_path());
        if (fs::exists(src_ / "config.txt"))
            CopyFile(src_ / "config.txt", out);
        else
            WriteIfChanged(
                out, "GameVersion@1\nGAMECHANNEL@1\nGAMERESOURCES1@" + settings_.resources + "\n");
        fs::path signature = host::UpdateSignature::SignatureName(out.string());
        // No OwnedFolder looks after this folder, so a signature left from a signed run has to be
        // removed here.
        if (options_.signKey.empty())
            fs::remove(signature);
        else
            SignFile(out, signature);
    }

    void WritePackage() const {
        // The source's own ResFiles are left out, since that folder is filled from the packed
        // output below and cleaned of everything else.
        for (const auto& [rel, file] : ListFiles(src_ / "package", true))
            if (rel.rfind("assets/ResFiles/", 0) != 0) CopyFile(file, report_.package / rel);
        OwnedFolder resFiles(report_.package / "assets" / "ResFiles");
        // Add-on bundles are fetched on request, never shipped.
        for (const std::string& b : Served())
            if (!IsAddOn(b)) CopyFile(game_ / b, resFiles.Write(b));
        for (const auto& [name, file] : dataFiles_) CopyFile(file, resFiles.Write(name));
        // The lists are not part of Served(), so they are copied by name, and must have been
        // written by WriteVersionLists() before.
        CopyFile(game_ / host::GameConst::FileData, resFiles.Write(host::GameConst::FileData));
        CopyFile(data_ / host::GameConst::FileDataTxt,
                 resFiles.Write(host::GameConst::FileDataTxt));
        resFiles.RemoveTheRest();
    }

    static bool IsAddOn(const std::string& bundle) {
        // The mark may stand anywhere in the name, and the test is applied to loose scripts as
        // well as to bundles.
        return bundle.find("addast") != std::string::npos;
    }

    // Members are initialised in the order they are declared here, and several use earlier ones:
    // `report_` needs `settings_`, and the two folders need `report_`. Keep that order when adding
    // or moving one.
    const ContentPacker::Options& options_;
    fs::path src_;
    Settings settings_;
    fs::path configFile_;
    host::AssetConfig::Map config_;
    bool hasScripts_;
    ContentPacker::Report report_;
    OwnedFolder game_;
    OwnedFolder data_;
    std::vector<Asset> assets_;
    std::deque<Asset> scripts_;  // bundles_ points into it, so it must not move
    std::set<std::string> scriptBundles_;
    std::map<std::string, LooseScript> loose_;
    // The map's order is the order bundles are written in. Within one bundle assets come before
    // scripts, as ReadAssets() runs first.
    std::map<std::string, std::vector<Asset*>> bundles_;
    std::map<std::string, std::string> bundleOfPath_;
    std::vector<std::pair<std::string, fs::path>> dataFiles_;
    PackState state_;
    std::map<std::string, std::string> digests_;  // bundles' MD5s, known once written or kept
};

}  // namespace

ContentPacker::Report ContentPacker::Run() {
    if (!fs::is_directory(options_.source))
        throw std::runtime_error("source tree '" + options_.source.string() + "' is not a folder");
    // A fresh Job serves each call, so nothing passes from one run to the next except what lies in
    // the output folder, the saved state included.
    return Job(options_).Run();
}

}  // namespace app
