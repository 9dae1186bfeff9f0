#pragma once

#include "core/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>

// Metadata texts may be references "@{key}" into "localisation.json"; they
// resolve to the current language with English as the fallback.
// The values below are process-wide and unguarded: they are written while
// metadata managers are constructed and loaded (one thread at a time) and only
// read afterwards.

using LocStringTable = std::map<std::string, std::map<std::string, std::string>>;

extern const std::string defaultLanguage;  // "en"
extern std::string localeText;             // locale of the last constructed manager
extern std::string currentLanguage;
extern LocStringTable locStringTable;      // language -> key -> text

// Two lower-case letters taken from localeText, else defaultLanguage.
std::string languageFromLocale();

// Text for the key in currentLanguage, else in defaultLanguage.
bool lookupLocString (const std::string& key, std::string& out);

// Fills locStringTable from the built-in "localisation.json", once per process.
zb::Result loadLocStringTable();

// The load of loadLocStringTable from a given document text (fileName names it
// in messages); does nothing when the table already holds a language.
zb::Result loadLocStringTableFromString (const std::string& text, const std::string& fileName);

// The file must hold the default language and no language twice.
zb::Result sanityCheckLocalisation (const nlohmann::json& localisation);
