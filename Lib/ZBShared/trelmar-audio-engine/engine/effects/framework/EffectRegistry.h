#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class WebEffect;

// Maps effect slugs to creators and collects metadata texts registered with effects that the
// built-in descriptions do not carry. One per process, filled on first use, read-only afterwards.
class EffectRegistry
{
public:
    using Creator = std::function<std::shared_ptr<WebEffect>()>;
    using Entry = std::pair<std::string, Creator>;

    static EffectRegistry& getInstance();

    explicit EffectRegistry (const std::vector<Entry>& builtInEntries);
    virtual ~EffectRegistry() = default;

    // Registers a creator, a metadata text, or both, for the slug.
    bool registerEffect (const char* slug, const Creator& creator, const char* metadata);
    bool registerEffectMetadata (const char* slug, const char* metadata);

    // A copy of the slug's creator; empty when there is none.
    Creator getCreator (const std::string& slug) const;
    const std::vector<std::string>& getRegisteredMetadata() const { return registeredMetadata; }

private:
    std::map<std::string, Creator> creatorMap;
    std::vector<std::string> registeredMetadata;
};
