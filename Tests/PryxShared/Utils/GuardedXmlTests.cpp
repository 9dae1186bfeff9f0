#include "PryxShared/Utils/GuardedXml.h"
#include "../TestFolders.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>
#include <sys/stat.h>

namespace
{
namespace GuardedXml = pz::Utils::GuardedXml;
using GuardedXml::Status;
using pryx_test::FreshFolder;

juce::File Fixture(const char* name)
{
    return juce::File(PRYX_SOURCE_DIR).getChildFile("Tests/Fixtures").getChildFile(name);
}

std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

TEST(GuardedXml, MalformedInputsAreRefusedWithAReason)
{
    const std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
                               " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
                               " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
                               " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
                               "]>\n<lolz>&lol3;</lolz>";
    const struct
    {
        const char* name;
        std::string bytes;
        size_t maxBytes;
        Status status;
        const char* errorPart;
    } cases[] = {
        { "empty", "", GuardedXml::MaxBytes, Status::NotWellFormed, "empty" },
        { "byte 0xFF", std::string("<PROPERTIES>\xFF", 13), GuardedXml::MaxBytes, Status::NotUtf8, "byte 12" },
        { "overlong slash", "<a>\xC0\xAF</a>", GuardedXml::MaxBytes, Status::NotUtf8, "byte 3" },
        { "surrogate", "<a>\xED\xA0\x80</a>", GuardedXml::MaxBytes, Status::NotUtf8, "UTF-8" },
        { "above U+10FFFF", "<a>\xF4\x90\x80\x80</a>", GuardedXml::MaxBytes, Status::NotUtf8, "UTF-8" },
        { "sequence cut at the end", "<a/>\xE2\x82", GuardedXml::MaxBytes, Status::NotUtf8, "byte 4" },
        { "over the cap", "<a>" + std::string(100, 'x') + "</a>", 64, Status::TooLarge, "more than the 64" },
        { "truncated", "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"A\" val=", GuardedXml::MaxBytes,
          Status::NotWellFormed, "line 2" },
        { "mismatched tag", "<a><b></a></b>", GuardedXml::MaxBytes, Status::NotWellFormed, "mismatched tag" },
        { "two roots", "<a/><b/>", GuardedXml::MaxBytes, Status::NotWellFormed, "not well-formed" },
        { "text only", "just words", GuardedXml::MaxBytes, Status::NotWellFormed, "not well-formed" },
        { "undefined entity", "<a>&nope;</a>", GuardedXml::MaxBytes, Status::NotWellFormed, "undefined entity" },
        { "NUL byte", std::string("<a>\0</a>", 8), GuardedXml::MaxBytes, Status::NotWellFormed, "not well-formed" },
        { "billion laughs", laughs, GuardedXml::MaxBytes, Status::Unsupported, "document type declaration" },
        { "external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>", GuardedXml::MaxBytes,
          Status::Unsupported, "not accepted" },
        { "bare doctype", "<!DOCTYPE a><a/>", GuardedXml::MaxBytes, Status::Unsupported, "line 1" },
        // JUCE's parser never returns on this one.
        { "instruction before text", "<a><?target data?>text</a>", GuardedXml::MaxBytes, Status::Unsupported,
          "processing instruction" },
        { "instruction before the root", "<?xml version=\"1.0\"?><?style x?><a/>", GuardedXml::MaxBytes,
          Status::Unsupported, "processing instruction" },
        { "nested too deep", Nested(GuardedXml::MaxDepth + 1), GuardedXml::MaxBytes, Status::TooDeep, "deep" },
        { "declaration not at start", "<a><?xml version=\"1.0\"?></a>", GuardedXml::MaxBytes, Status::NotWellFormed,
          "not well-formed" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto parsed = GuardedXml::ParseBytes(c.bytes.data(), c.bytes.size(), c.maxBytes);
        EXPECT_EQ(parsed.root, nullptr);
        EXPECT_EQ(parsed.status, c.status);
        EXPECT_TRUE(parsed.IsDamaged());
        EXPECT_TRUE(parsed.error.contains(c.errorPart)) << parsed.error;
    }
}

TEST(GuardedXml, ValidDocumentsParseAsJuceParsesThem)
{
    const char* const documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n  <VALUE name=\"a\" val=\"1\"/>\r\n"
        "  <VALUE name=\"b\"><ViewData X=\"1\" Y=\"2\"/></VALUE>\r\n</PROPERTIES>\r\n",
        "<KEYMAPPINGS basedOnDefaults=\"1\"><MAPPING commandId=\"2\" description=\"Gr\xC3\xBC\xC3\x9F" "e &amp; &lt;&#x20AC;&gt;\" key=\"ctrl + J\"/></KEYMAPPINGS>",
        "\xEF\xBB\xBF<a x='single &quot;quoted&quot;'><!-- note -->text <![CDATA[<raw> & ]]> more<b/>\n</a>",
        // A declared encoding does not change how the bytes are read: they are UTF-8.
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xE2\x82\xAC\"/>",
    };
    for (const char* text : documents)
    {
        SCOPED_TRACE(text);
        const auto parsed = GuardedXml::ParseText(juce::String::fromUTF8(text));
        ASSERT_EQ(parsed.status, Status::Ok) << parsed.error;
        ASSERT_NE(parsed.root, nullptr);
        EXPECT_TRUE(parsed.error.isEmpty());
        const auto expected = juce::parseXML(juce::String::fromUTF8(text).trimCharactersAtStart(juce::String::charToString(0xFEFF)));
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(parsed.root->toString(), expected->toString());
    }

    // The deepest accepted nesting still parses.
    const auto deep = Nested(GuardedXml::MaxDepth);
    EXPECT_EQ(GuardedXml::ParseBytes(deep.data(), deep.size()).status, Status::Ok);

    EXPECT_NE(GuardedXml::ParseTextIfTagMatches("<ViewData X=\"3\"/>", "ViewData"), nullptr);
    EXPECT_EQ(GuardedXml::ParseTextIfTagMatches("<Other/>", "ViewData"), nullptr);
    EXPECT_EQ(GuardedXml::ParseTextIfTagMatches("<ViewData X=\"3\"", "ViewData"), nullptr);
}

TEST(GuardedXml, SingleLineWritesAnyElementOnOneLineThatReadsBack)
{
    const char* const elements[] = {
        "<ViewData X=\"1\" Y=\"2\"><Panel name=\"mixer\" width=\"300\"/></ViewData>",
        // An element after text, with attributes longer than a wrapped line, as a damaged
        // settings file had it: JUCE's own single-line writer crashes on both.
        "<RECENT_FILES>0<FILE path=\"/home/user/Music/Song.qop\" opened=\"2026-02-05T09:07:00\" pinned=\"1\"/></RECENT_FILES>",
        "<a>text<b><c/><d>more<e/></d></b>tail</a>",
    };
    for (const char* text : elements)
    {
        SCOPED_TRACE(text);
        const auto element = GuardedXml::ParseText(text).root;
        ASSERT_NE(element, nullptr);
        const auto line = GuardedXml::SingleLine(*element);
        EXPECT_FALSE(line.containsAnyOf("\r\n"));
        const auto again = GuardedXml::ParseText(line).root;
        ASSERT_NE(again, nullptr) << line;
        EXPECT_TRUE(again->isEquivalentTo(element.get(), false)) << line;
    }
    // Without mixed content the text is exactly JUCE's, so values stored before compare equal.
    const auto plain = GuardedXml::ParseText(elements[0]).root;
    EXPECT_EQ(GuardedXml::SingleLine(*plain), plain->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

TEST(GuardedXml, ReproducersFromSettingsFilesAreRefused)
{
    for (const char* name : { "settings-xml-parser-hang.settings", "settings-xml-heap-overread.settings" })
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Fixture(name).existsAsFile());
        const auto parsed = GuardedXml::ReadFile(Fixture(name));
        EXPECT_EQ(parsed.root, nullptr);
        EXPECT_TRUE(parsed.IsDamaged());
        EXPECT_FALSE(parsed.error.isEmpty());
    }
}

TEST(GuardedXml, FilesThatAreAbsentOrOutOfReachAreNotDamaged)
{
    const auto folder = FreshFolder("guarded-xml-files");
    const struct
    {
        const char* name;
        juce::File file;
        Status status;
    } cases[] = {
        { "no name", juce::File(), Status::Missing },
        { "absent", folder.getChildFile("absent.xml"), Status::Missing },
        { "folder", folder, Status::Unreadable },
        // Opening a pipe would wait for a writer forever.
        { "pipe", folder.getChildFile("pipe.xml"), Status::Unreadable },
    };
    ASSERT_EQ(::mkfifo(folder.getChildFile("pipe.xml").getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto parsed = GuardedXml::ReadFile(c.file);
        EXPECT_EQ(parsed.status, c.status);
        EXPECT_EQ(parsed.root, nullptr);
        EXPECT_FALSE(parsed.IsDamaged());
        EXPECT_FALSE(parsed.error.isEmpty());
    }

    const auto file = folder.getChildFile("big.xml");
    ASSERT_TRUE(file.replaceWithText("<a>" + juce::String::repeatedString("x", 200) + "</a>"));
    EXPECT_EQ(GuardedXml::ReadFile(file, 100).status, Status::TooLarge);
    const auto whole = GuardedXml::ReadFile(file, 300);
    ASSERT_EQ(whole.status, Status::Ok) << whole.error;
    EXPECT_EQ(whole.root->getAllSubText().length(), 200);
}

TEST(GuardedXml, SetAsideKeepsTheBytesAndReplacesAnOlderCopy)
{
    const auto folder = FreshFolder("guarded-xml-aside");
    const auto file = folder.getChildFile("Ostra.settings");
    ASSERT_TRUE(folder.getChildFile("Ostra.settings.bad").replaceWithText("older"));
    juce::MemoryBlock original;
    ASSERT_TRUE(Fixture("settings-xml-heap-overread.settings").loadFileAsData(original));
    ASSERT_TRUE(file.replaceWithData(original.getData(), original.getSize()));

    const auto aside = GuardedXml::SetAside(file);
    EXPECT_EQ(aside, folder.getChildFile("Ostra.settings.bad"));
    EXPECT_FALSE(file.exists());
    juce::MemoryBlock kept;
    ASSERT_TRUE(aside.loadFileAsData(kept));
    EXPECT_EQ(kept, original);

    EXPECT_EQ(GuardedXml::SetAside(folder.getChildFile("absent")), juce::File());
}
} // namespace
