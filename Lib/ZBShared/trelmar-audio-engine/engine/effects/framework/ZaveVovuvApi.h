#pragma once

#include "util/StringUtils.h"

#include <memory>
#include <string>
#include <vector>

namespace ap
{
// One data version of the auto-pitch parameters, with the presets it offers.
class ZaveVovuvApi
{
public:
    ZaveVovuvApi (Version dataVersion, std::vector<std::string> presets);
    virtual ~ZaveVovuvApi() = default;

    const Version& getVersion() const noexcept { return version; }
    virtual std::vector<std::string> getPresetSlugs() const { return presetSlugs; }

private:
    Version version;
    std::vector<std::string> presetSlugs;
};
} // namespace ap

// The auto-pitch data versions this engine reads, ascending; the last is the latest.
const std::vector<std::shared_ptr<ap::ZaveVovuvApi>>& supportedVersions();

// The entry whose version equals the given one in all four parts; empty when none does.
std::shared_ptr<ap::ZaveVovuvApi> findZaveVovuvApi (const Version& version);
