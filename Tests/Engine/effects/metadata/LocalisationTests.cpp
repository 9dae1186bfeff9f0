#include "MetadataTestSupport.h"

#include "effects/metadata/EffectMetadataManager.h"

using namespace metadata_test;

namespace
{
const char* const kTexts = R"({
    "en": { "greeting": "Hello", "farewell": "Goodbye", "alias": "@{shared}", "@{shared}": "Shared text", "empty": "" },
    "tr": { "greeting": "Merhaba" }
})";

TEST (Localisation, LanguageComesFromTheLocaleText)
{
    const std::string savedLocale = localeText;
    const struct
    {
        const char* locale;
        const char* language;
    } cases[] = {
        { "", "en" }, { "tr_TR", "tr" }, { "TR", "tr" }, { "De-de", "de" }, { "t", "en" }, { "1x", "en" }, { "\xc3\xa9z", "en" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.locale);
        localeText = c.locale;
        EXPECT_EQ (languageFromLocale(), c.language);
    }
    localeText = savedLocale;
}

TEST (Localisation, CurrentLanguageFallsBackToEnglish)
{
    ScopedLocalisation scope ("tr");
    ASSERT_TRUE (loadLocStringTableFromString (kTexts, "test.json").ok);

    ReportCounter reports;
    EXPECT_EQ (EffectMetadataManager::resolveString ("@{greeting}"), "Merhaba");
    EXPECT_EQ (EffectMetadataManager::resolveString ("@{farewell}"), "Goodbye");
    EXPECT_EQ (EffectMetadataManager::resolveString ("@{alias}"), "Shared text");
    EXPECT_EQ (reports.count(), 0u);

    EXPECT_EQ (EffectMetadataManager::resolveString ("@{nowhere}"), "");
    EXPECT_EQ (reports.count(), 1u);
}

TEST (Localisation, LanguageMissingFromTheFileLoadsOnlyEnglish)
{
    ScopedLocalisation scope ("fr");
    ASSERT_TRUE (loadLocStringTableFromString (kTexts, "test.json").ok);
    EXPECT_EQ (locStringTable.size(), 1u);
    EXPECT_EQ (EffectMetadataManager::resolveString ("@{greeting}"), "Hello");
}

TEST (Localisation, OnlyWholeReferencesResolve)
{
    ScopedLocalisation scope ("en");
    ASSERT_TRUE (loadLocStringTableFromString (kTexts, "test.json").ok);
    ReportCounter reports;
    for (const char* text : { "plain text", "", "@{", "@", "x@{greeting}", "@{greeting} " })
        EXPECT_EQ (EffectMetadataManager::resolveString (text), text);
    EXPECT_EQ (reports.count(), 0u);
}

TEST (Localisation, BrokenFilesFailTheLoad)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        { R"({"tr": {"a": "b"}})", "Localization file does not contain default language \"en\" " },
        { R"({"en": {"a": "plain", "b": "@{missing}"}})", "Unable to find placeholder var:@{missing} " },
        { "{}", "Empty json, giving up. file:test.json " },
        { "{\"en\": ", "Exception thrown while parsing. file:test.json " },
        { R"({"en": {"a": 5}})", "Exception thrown while parsing. file:test.json " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ScopedLocalisation scope ("en");
        const auto result = loadLocStringTableFromString (c.text, "test.json");
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.errorCode, -1);
        EXPECT_EQ (result.message, c.message);
        EXPECT_TRUE (locStringTable.empty());  // nothing half-loaded that would count as loaded
    }
}

TEST (Localisation, ShippedFileHoldsEveryReferencedKey)
{
    ScopedLocalisation scope ("en");
    ASSERT_TRUE (loadLocStringTableFromString (readResourceFile ("localisation.json"), "localisation.json").ok);
    const auto metadata = nlohmann::json::parse (readResourceFile ("effects.json"));
    ReportCounter reports;
    for (const auto& effect : metadata.at ("effects"))
        EXPECT_FALSE (EffectMetadataManager::resolveString (effect.at ("description").get<std::string>()).empty())
            << effect.at ("slug");
    EXPECT_EQ (reports.count(), 0u);
}
} // namespace
