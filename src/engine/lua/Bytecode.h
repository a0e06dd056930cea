#pragma once

#include <string>

namespace engine::lua {

// Compiles script source to the runtime's bytecode, keeping line information so that errors
// and tracebacks still name the file and line. `chunkName` is the file name the runtime will
// report ("main.lua"). Throws std::runtime_error with the compiler's message ("main.lua:3:
// '=' expected near 'x'") when the source does not compile.
std::string CompileToBytecode(const std::string& source, const std::string& chunkName);

// Whether the bytes are bytecode rather than source.
bool IsBytecode(const std::string& bytes);

}  // namespace engine::lua
