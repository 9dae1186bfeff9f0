// The English texts of the online views, looked up by table and number.
#include "View/Localization/PryxLocalizer.h"

#include <gtest/gtest.h>

namespace pryx::test::localizer
{
using View::Localization::PryxLocalizer;

enum class Table
{
    Upload,
    Library,
    Common
};

struct TextCase
{
    Table table;
    unsigned int id;
    const char* text;
};

juce::String Ask(const pz::View::Localization::Localizer& localizer, Table table, unsigned int id)
{
    switch (table)
    {
        case Table::Upload: return localizer.GetUploadText(id);
        case Table::Library: return localizer.GetLibraryText(id);
        case Table::Common: return localizer.GetCommonText(id);
    }
    return {};
}

TEST(PryxLocalizer, AnswersByTableAndNumber)
{
    const TextCase cases[] = {
        { Table::Upload, 0, "Publish to Trelmar" },
        { Table::Upload, 7, "" },
        { Table::Upload, 16, "Uploaded Trelmar projects cannot be empty. \nPlease select some audio/MIDI data and try again." },
        { Table::Upload, 18, "Unable to upload revision '" },
        { Table::Upload, 19, "Publish to Trelmar cancelled." },
        { Table::Upload, 20, "" },
        { Table::Library, 3, "Public" },
        { Table::Library, 10, "Public" },
        { Table::Library, 18, "e.g. \"Added guitar, need vocals\"" },
        { Table::Library, 24, "Select Revision" },
        { Table::Library, 25, "Date" },
        { Table::Library, 42, "Unable to download revision '" },
        { Table::Library, 49, "Revision Settings" },
        { Table::Library, 50, "" },
        { Table::Common, 0, "OK" },
        { Table::Common, 7, "Expand or Collapse" },
        { Table::Common, 12, "Search" },
        { Table::Common, 13, "" },
        { Table::Common, 0xFFFFFFFFu, "" },
    };
    const pz::View::Localization::Localizer& localizer = PryxLocalizer::GetInstance();
    for (const auto& c : cases)
        EXPECT_EQ(Ask(localizer, c.table, c.id), juce::String(c.text)) << static_cast<int>(c.table) << " " << c.id;
    EXPECT_EQ(&PryxLocalizer::GetInstance(), &localizer);
}
} // namespace pryx::test::localizer
