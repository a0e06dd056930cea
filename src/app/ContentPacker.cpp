#include "app/ContentPacker.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Material.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/VideoClip.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/FileUtil.h"
#include "host/core/GameConst.h"
#include "host/core/GameSetting.h"
#include "host/resources/AssetConfig.h"
#include "host/util/Util.h"

namespace fs = std::filesystem;

namespace app {
namespace {

const std::string kExt = ".u3dres";
const std::string kSpriteSheetSuffix = ".sprites.json";

struct Asset {
    std::string path;  // asset path, '/'-separated, relative to SRC/assets
    fs::path file;
    std::string bundle;
    engine::BundleAssetRecord record;
    std::vector<uint8_t> payload;
    std::vector<std::string> references;  // asset paths this asset refers to
};

struct Settings {
    std::string os = "android";
    std::string resources = "res/";
    std::string version = "1.0";
};

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Extension(const std::string& path) {
    std::string file = path.substr(path.rfind('/') + 1);
    size_t dot = file.rfind('.');
    return dot == std::string::npos ? "" : Lower(file.substr(dot));
}

nlohmann::json ReadJson(const fs::path& file) {
    std::string text = engine::file::ReadText(file);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

Settings ReadSettings(const fs::path& src) {
    Settings s;
    fs::path packFile = src / "pack.json";
    if (fs::exists(packFile)) {
        nlohmann::json j = ReadJson(packFile);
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
    std::sort(files.begin(), files.end());
    return files;
}

// Any string in a template that names another asset of the tree is a reference to it.
void CollectPaths(const nlohmann::json& j, const std::set<std::string>& known,
                  std::vector<std::string>& out) {
    if (j.is_string()) {
        if (known.count(j.get<std::string>())) out.push_back(j.get<std::string>());
    } else if (j.is_structured()) {
        for (const auto& child : j) CollectPaths(child, known, out);
    }
}

nlohmann::ordered_json SpriteMeta(const nlohmann::json& s, const fs::path& sheet, int w, int h) {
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

void Describe(Asset& a, const std::set<std::string>& known) {
    a.record.name = host::AssetConfig::AssetName(a.path);
    a.record.entry = a.path;
    a.record.path = a.path;
    a.payload = engine::file::ReadAll(a.file);
    std::string ext = Extension(a.path);
    std::string source = a.file.string();
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
        DescribeTexture(a);
    } else if (ext == ".prefab") {
        a.record.type = "Template";
        std::string text(a.payload.begin(), a.payload.end());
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
    } else if (ext == ".wav" || ext == ".ogg" || ext == ".mp3") {
        a.record.type = "AudioClip";
        a.record.meta = engine::AudioClip::Probe(a.payload, ext.substr(1), source);
    } else if (ext == ".mp4" || ext == ".m4v" || ext == ".mov") {
        a.record.type = "VideoClip";
        a.record.meta = engine::VideoClip::Probe(a.payload, ext.substr(1), source);
    } else {
        a.record.type = "TextAsset";
    }
}

std::string BundleOf(const host::AssetConfig::Map& config, const Asset& a,
                     const fs::path& configFile) {
    std::optional<std::string> name;
    try {
        name = host::AssetConfig::BundleName(config, a.path, kExt);
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(a.file.string() + ": " + e.what());
    }
    std::string top = a.path.substr(0, a.path.find('/'));
    if (!name)
        throw std::runtime_error(a.file.string() + ": no key for folder '" + top + "' in " +
                                 configFile.string());
    if (*name == kExt)
        throw std::runtime_error(a.file.string() + ": the kind given for its folder in " +
                                 configFile.string() + " is not a bundle kind (1 to 4)");
    return *name;
}

// Dependencies of dependencies come first, so opening in list order never meets a bundle whose
// own dependencies are still closed.
void Closure(const std::string& bundle, const std::map<std::string, std::set<std::string>>& direct,
             std::set<std::string>& seen, std::vector<std::string>& out) {
    auto it = direct.find(bundle);
    if (it == direct.end()) return;
    for (const std::string& d : it->second) {
        if (!seen.insert(d).second) continue;
        Closure(d, direct, seen, out);
        out.push_back(d);
    }
}

std::string VersionLine(const std::string& name, const fs::path& file) {
    return name + "|" + host::Util::MD5File(file.string()) + "|" +
           std::to_string(fs::file_size(file));
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
}

void CopyFile(const fs::path& from, const fs::path& to) {
    engine::file::CreateDirectories(to.parent_path());
    engine::file::WriteAtomic(to, engine::file::ReadAll(from));
}

// A folder that only the pack step writes. Files of an earlier run whose source is gone
// would otherwise linger there, listed by nobody, and still be served or extracted.
class OwnedFolder {
public:
    explicit OwnedFolder(fs::path dir) : dir_(std::move(dir)) {
        engine::file::CreateDirectories(dir_);
    }
    // The path to write `name` to; it survives RemoveTheRest.
    fs::path Write(const std::string& name) {
        written_.insert(name);
        return dir_ / name;
    }
    fs::path operator/(const std::string& name) const { return dir_ / name; }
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
    explicit Job(const ContentPacker::Options& options)
        : options_(options),
          src_(options.source),
          settings_(ReadSettings(src_)),
          configFile_(src_ / "assetconfig.txt"),
          config_(ReadConfig(configFile_)),
          report_(Layout(options, settings_)),
          game_(report_.gameFolder),
          data_(report_.dataFolder) {}

    ContentPacker::Report Run() {
        ReadAssets();
        WriteBundles();
        WriteIndexAndConfig();
        WriteDataFiles();
        WriteVersionLists();
        WriteRemoteConfig();
        WritePackage();
        game_.RemoveTheRest();
        data_.RemoveTheRest();
        Say("pack: " + std::to_string(report_.assets) + " assets in " +
            std::to_string(report_.bundles.size()) + " bundles -> " + options_.out.string());
        return report_;
    }

private:
    // Where everything goes, before anything is written.
    static ContentPacker::Report Layout(const ContentPacker::Options& options, const Settings& s) {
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

    void Say(const std::string& line) const {
        if (options_.progress) options_.progress(line);
    }

    void ReadAssets() {
        std::set<std::string> known;
        for (auto& [path, file] : ListFiles(src_ / "assets", true)) {
            if (EndsWith(path, kSpriteSheetSuffix)) continue;
            known.insert(path);
            Asset& a = assets_.emplace_back();
            a.path = path;
            a.file = file;
        }
        for (size_t i = 0; i < assets_.size(); ++i) {
            Asset& a = assets_[i];
            if (i % 500 == 0 || i + 1 == assets_.size())
                Say("pack: reading assets " + std::to_string(i + 1) + "/" +
                    std::to_string(assets_.size()));
            Describe(a, known);
            a.bundle = BundleOf(config_, a, configFile_);
            bundleOfPath_[a.path] = a.bundle;
            bundles_[a.bundle].push_back(&a);
        }
        for (const auto& [bundle, members] : bundles_) RefuseClashes(bundle, members);
        report_.assets = assets_.size();
    }

    static void RefuseClashes(const std::string& bundle, const std::vector<Asset*>& members) {
        std::map<std::pair<std::string, std::string>, const Asset*> seen;
        for (const Asset* a : members) {
            auto [it, fresh] = seen.emplace(std::pair(a->record.name, a->record.type), a);
            if (!fresh)
                throw std::runtime_error(a->file.string() + " and " + it->second->file.string() +
                                         " would both be the " + a->record.type + " '" +
                                         a->record.name + "' of bundle " + bundle);
        }
    }

    std::shared_ptr<engine::AssetBundleManifest> Manifest() const {
        std::map<std::string, std::set<std::string>> direct;
        for (const Asset& a : assets_)
            for (const std::string& ref : a.references)
                if (const std::string& other = bundleOfPath_.at(ref); other != a.bundle)
                    direct[a.bundle].insert(other);
        auto manifest = std::make_shared<engine::AssetBundleManifest>();
        for (const auto& [bundle, members] : bundles_) {
            std::set<std::string> seen{bundle};
            std::vector<std::string> all;
            Closure(bundle, direct, seen, all);
            manifest->Set(bundle, std::move(all));
        }
        return manifest;
    }

    void WriteBundles() {
        size_t done = 0;
        for (auto& [bundle, members] : bundles_) {
            engine::BundleWriter writer;
            for (Asset* a : members) writer.Add(std::move(a->record), std::move(a->payload));
            writer.Write(game_.Write(bundle));
            report_.bundles.push_back(bundle);
            Say("pack: bundle " + std::to_string(++done) + "/" + std::to_string(bundles_.size()) +
                " " + bundle + " (" + std::to_string(members.size()) + " assets)");
        }
    }

    void WriteSingle(const std::string& bundle, engine::BundleAssetRecord record,
                     const std::string& content) {
        engine::BundleWriter writer;
        writer.Add(std::move(record), std::vector<uint8_t>(content.begin(), content.end()));
        writer.Write(game_.Write(bundle));
        report_.bundles.push_back(bundle);
        Say("pack: " + bundle);
    }

    void WriteIndexAndConfig() {
        WriteSingle("index.u3dres",
                    {"AssetBundleManifest", "AssetBundleManifest", "AssetBundleManifest.json", ""},
                    Manifest()->ToJson());
        WriteSingle("assetconfig.u3dres", {"AssetConfig", "TextAsset", "AssetConfig.txt", ""},
                    host::AssetConfig::Format(config_));
        std::sort(report_.bundles.begin(), report_.bundles.end());
    }

    void WriteDataFiles() {
        dataFiles_ = ListFiles(src_ / "data", true);
        for (const auto& [name, file] : dataFiles_) {
            if (name.find('/') != std::string::npos)
                throw std::runtime_error(file.string() +
                                         ": data files sit at the top of data/, without folders");
            CopyFile(file, data_.Write(name));
        }
    }

    void WriteVersionLists() {
        std::vector<std::string> gameLines, addLines, dataLines;
        for (const std::string& b : report_.bundles) {
            gameLines.push_back(VersionLine(b, game_ / b));
            if (IsAddOn(b)) addLines.push_back(gameLines.back());
        }
        for (const auto& [name, file] : dataFiles_) dataLines.push_back(VersionLine(name, file));
        engine::file::WriteAtomic(game_.Write(host::GameConst::FileData), JoinLines(gameLines));
        engine::file::WriteAtomic(game_.Write(host::GameConst::AddFileData), JoinLines(addLines));
        engine::file::WriteAtomic(data_.Write(host::GameConst::FileDataTxt), JoinLines(dataLines));
    }

    void WriteRemoteConfig() const {
        fs::path out = report_.serverRoot / settings_.version / "config.txt";
        engine::file::CreateDirectories(out.parent_path());
        if (fs::exists(src_ / "config.txt"))
            CopyFile(src_ / "config.txt", out);
        else
            engine::file::WriteAtomic(
                out, "GameVersion@1\nGAMECHANNEL@1\nGAMERESOURCES1@" + settings_.resources + "\n");
    }

    void WritePackage() const {
        for (const auto& [rel, file] : ListFiles(src_ / "package", true))
            if (rel.rfind("assets/ResFiles/", 0) != 0) CopyFile(file, report_.package / rel);
        OwnedFolder resFiles(report_.package / "assets" / "ResFiles");
        // Add-on bundles are fetched on request, never shipped.
        for (const std::string& b : report_.bundles)
            if (!IsAddOn(b)) CopyFile(game_ / b, resFiles.Write(b));
        for (const auto& [name, file] : dataFiles_) CopyFile(file, resFiles.Write(name));
        CopyFile(game_ / host::GameConst::FileData, resFiles.Write(host::GameConst::FileData));
        CopyFile(data_ / host::GameConst::FileDataTxt,
                 resFiles.Write(host::GameConst::FileDataTxt));
        resFiles.RemoveTheRest();
    }

    static bool IsAddOn(const std::string& bundle) {
        return bundle.find("addast") != std::string::npos;
    }

    const ContentPacker::Options& options_;
    fs::path src_;
    Settings settings_;
    fs::path configFile_;
    host::AssetConfig::Map config_;
    ContentPacker::Report report_;
    OwnedFolder game_;
    OwnedFolder data_;
    std::vector<Asset> assets_;
    std::map<std::string, std::vector<Asset*>> bundles_;
    std::map<std::string, std::string> bundleOfPath_;
    std::vector<std::pair<std::string, fs::path>> dataFiles_;
};

}  // namespace

ContentPacker::Report ContentPacker::Run() {
    if (!fs::is_directory(options_.source))
        throw std::runtime_error("source tree '" + options_.source.string() + "' is not a folder");
    return Job(options_).Run();
}

}  // namespace app
