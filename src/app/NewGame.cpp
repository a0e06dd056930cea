#include "app/NewGame.h"

#include <filesystem>
#include <iostream>

#include "app/CommandLine.h"
#include "app/LuacheckConfig.h"
#include "engine/core/TypeRegistry.h"
#include "engine/io/FileUtil.h"
#include "engine/lua/LuaAnnotations.h"

namespace app {

namespace fs = std::filesystem;

int NewGame(int argc, char** argv) {
    if (argc < 3 || std::string(argv[2]).rfind("--", 0) == 0)
        throw UsageError("new needs the folder to write: gamehost new DIR");
    if (argc > 3) throw UsageError("unexpected argument '" + std::string(argv[3]) + "'");
    fs::path dir = argv[2];
    std::error_code ec;
    if (fs::exists(dir, ec) && (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec)))
        throw std::runtime_error("'" + dir.string() +
                                 "' already holds files; gamehost new writes only into a new or "
                                 "empty folder");
    for (const auto& [rel, content] : NewGameFiles()) {
        fs::path file = dir / rel;
        engine::file::CreateDirectories(file.parent_path());
        engine::file::WriteAtomic(file, content);
    }
    // The editor's view of the host: annotations for the language server, and the names
    // luacheck should know.
    engine::lua::WriteAnnotations(engine::TypeRegistry::Instance(), dir / ".annotations");
    engine::file::WriteAtomic(dir / ".luarc.json",
                              "{\n"
                              "  \"runtime.version\": \"LuaJIT\",\n"
                              "  \"workspace.library\": [\".annotations\"],\n"
                              "  \"diagnostics.globals\": [\"main\", \"pause\", \"resume\"]\n"
                              "}\n");
    WriteLuacheckConfig(dir / ".luacheckrc");
    std::cout << "wrote a new game to " << dir.string() << "; run it with: gamehost dev "
              << dir.string() << " --watch --window\n";
    return 0;
}

}  // namespace app
