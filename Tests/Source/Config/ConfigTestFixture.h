#pragma once

// Gives every settings test its own home, XDG folders and machine-wide folders.
#include "Config/AppConfig.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace pryx::test
{
class ConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        const char* base = std::getenv("PRYX_TEST_ROOT");
        root = juce::File(base != nullptr ? juce::String(base) : juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName())
                   .getChildFile("config-" + juce::String(++counter));
        root.deleteRecursively();
        for (const auto& [name, sub] : std::map<std::string, std::string> {
                 { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" }, { "XDG_DATA_HOME", "data" },
                 { "XDG_CONFIG_DIRS", "etc-xdg" }, { "XDG_DATA_DIRS", "usr-share" } })
        {
            const char* old = std::getenv(name.c_str());
            saved[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
            const auto folder = root.getChildFile(sub);
            folder.createDirectory();
            ::setenv(name.c_str(), folder.getFullPathName().toRawUTF8(), 1);
        }
        // Secrets must not reach a developer's real keyring.
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        saved["DBUS_SESSION_BUS_ADDRESS"] = bus != nullptr ? std::optional<std::string>(bus) : std::nullopt;
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved)
        {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    juce::File UserSettingsFile() const { return root.getChildFile("config/Quarlon/Ostra/Ostra.settings"); }
    juce::File MachineSettingsFile() const { return root.getChildFile("etc-xdg/Quarlon/Ostra/Ostra.settings"); }
    juce::File UserDataFolder() const { return root.getChildFile("data/Quarlon/Ostra"); }
    juce::File MachineDataFolder() const { return root.getChildFile("usr-share/Quarlon/Ostra"); }
    juce::File ProjectsBase() const { return root.getChildFile("home/Quarlon/Ostra"); }

    // Writes a settings file as the program writes it, with the given raw texts.
    static void WriteSettings(const juce::File& file, const std::map<juce::String, juce::String>& values)
    {
        juce::XmlElement doc("PROPERTIES");
        for (const auto& [key, value] : values)
        {
            auto* e = doc.createNewChildElement("VALUE");
            e->setAttribute("name", key);
            e->setAttribute("val", value);
        }
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(doc.writeTo(file, {}));
    }

    // The raw texts stored in a settings file (nested XML values as their text).
    static std::map<juce::String, juce::String> ReadSettings(const juce::File& file)
    {
        std::map<juce::String, juce::String> values;
        if (auto doc = juce::parseXMLIfTagMatches(file, "PROPERTIES"))
            for (auto* e : doc->getChildWithTagNameIterator("VALUE"))
                values[e->getStringAttribute("name")] =
                    e->getFirstChildElement() != nullptr
                        ? e->getFirstChildElement()->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                        : e->getStringAttribute("val");
        return values;
    }

    // A settings object that has run Init; the stored build number matches unless told otherwise.
    std::unique_ptr<AppConfig> Started()
    {
        auto config = std::make_unique<AppConfig>();
        config->Init();
        return config;
    }

    juce::File root;
    std::map<std::string, std::optional<std::string>> saved;
};
} // namespace pryx::test
