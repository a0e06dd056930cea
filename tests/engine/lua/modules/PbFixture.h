#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ModuleTest.h"
#include "support/RunCommand.h"

namespace moduletest {

// Debian's protoc compiles the test schemas and is the reference the module must agree
// with on the wire.
struct ProtocTest : ModuleTest {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("gh_pb_" + std::to_string(::getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string protoDir = std::string(GH_FIXTURES) + "/proto";

    ProtocTest() {
        std::filesystem::create_directories(dir);
        Run("pb = require 'pb'");
    }
    ~ProtocTest() override { std::filesystem::remove_all(dir); }

    static std::string ReadAll(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string Protoc(const std::string& args, const std::string& input) {
        WriteAll(dir / "in.bin", input);
        int status = 0;
        std::string out = testsupport::RunCommand(
            "cd " + protoDir + " && protoc -I . " + args + " < " + (dir / "in.bin").string(),
            &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    // Compiles `files` (without their imports) into the Lua string global `name`.
    void Compile(const char* name, const std::string& files) {
        std::string out = (dir / (std::string(name) + ".pb")).string();
        Protoc("--descriptor_set_out=" + out + " " + files, "");
        SetString(name, ReadAll(out));
    }
};

}  // namespace moduletest
