#pragma once

// Kept free of gtest so the engine benchmarks can read the same resources.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace engine_resources
{
// The engine's resource file in the source tree.
inline std::filesystem::path engineResourcePath (const std::string& name)
{
    return std::filesystem::path (PRYX_SOURCE_DIR) / "Lib" / "ZBShared" / "trelmar-audio-engine" / "resources" / name;
}

inline std::string readEngineResource (const std::string& name)
{
    std::ifstream in (engineResourcePath (name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace engine_resources
