#pragma once

#include "core/ErrorReport.h"
#include "effects/metadata/Localisation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace metadata_test
{
// The engine's resource folder in the source tree.
inline std::filesystem::path resourceFolder()
{
    return std::filesystem::path (PRYX_SOURCE_DIR) / "Lib" / "ZBShared" / "trelmar-audio-engine" / "resources";
}

inline std::string readResourceFile (const std::string& name)
{
    std::ifstream in (resourceFolder() / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped English texts, loaded once as the metadata load would.
inline void ensureLocalisationLoaded()
{
    if (locStringTable.empty())
    {
        ASSERT_TRUE (loadLocStringTableFromString (readResourceFile ("localisation.json"), "localisation.json").ok);
    }
}

// Counts the engine error reports made while it lives.
class ReportCounter
{
public:
    ReportCounter() : start (getEngineErrorListener().getErrorCount()) {}
    uint64_t count() const { return getEngineErrorListener().getErrorCount() - start; }

private:
    uint64_t start;
};

// Swaps in a localisation table of its own and restores the process-wide one.
class ScopedLocalisation
{
public:
    explicit ScopedLocalisation (const std::string& language)
        : savedTable (locStringTable), savedLanguage (currentLanguage)
    {
        locStringTable.clear();
        currentLanguage = language;
    }
    ~ScopedLocalisation()
    {
        locStringTable = savedTable;
        currentLanguage = savedLanguage;
    }

private:
    LocStringTable savedTable;
    std::string savedLanguage;
};
} // namespace metadata_test
