#include "PryxShared/Utils/GuardedXml.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace pz::Utils::GuardedXml
{
namespace
{
Parsed Failure(Status status, const juce::String& error)
{
    Parsed parsed;
    parsed.status = status;
    parsed.error = error;
    return parsed;
}

// The offset of the first byte that is not part of well-formed UTF-8 (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), or numBytes when all of it is.
size_t FindInvalidUtf8(const unsigned char* bytes, size_t numBytes)
{
    size_t i = 0;
    while (i < numBytes)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        else
            return i;

        if (numBytes - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return i;
        for (size_t k = 2; k < length; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF)
                return i;
        i += length;
    }
    return numBytes;
}

struct ExpatCheck
{
    XML_Parser parser = nullptr;
    int depth = 0;
    Status stop = Status::Ok;
    juce::String reason;

    void Stop(Status status, const juce::String& why)
    {
        if (stop != Status::Ok)
            return;
        stop = status;
        reason = why + " (line " + juce::String(static_cast<juce::int64>(XML_GetCurrentLineNumber(parser)))
                 + ", column " + juce::String(static_cast<juce::int64>(XML_GetCurrentColumnNumber(parser)) + 1) + ")";
        XML_StopParser(parser, XML_FALSE);
    }

    static void XMLCALL OnStart(void* user, const XML_Char*, const XML_Char**)
    {
        auto* self = static_cast<ExpatCheck*>(user);
        if (++self->depth > MaxDepth)
            self->Stop(Status::TooDeep, "elements nest more than " + juce::String(MaxDepth) + " deep");
    }

    static void XMLCALL OnEnd(void* user, const XML_Char*) { --static_cast<ExpatCheck*>(user)->depth; }

    static void XMLCALL OnDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<ExpatCheck*>(user)->Stop(Status::Unsupported, "a document type declaration is not accepted");
    }

    static void XMLCALL OnInstruction(void* user, const XML_Char*, const XML_Char*)
    {
        static_cast<ExpatCheck*>(user)->Stop(Status::Unsupported, "a processing instruction is not accepted");
    }

    static void XMLCALL OnEntity(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<ExpatCheck*>(user)->Stop(Status::Unsupported, "an entity declaration is not accepted");
    }
};

// Status Ok when expat finds the document well-formed, not too deep and free of declarations and
// processing instructions.
Parsed CheckWithExpat(const char* text, size_t numBytes)
{
    ExpatCheck check;
    // The encoding is fixed: a document that names another one is still read as the UTF-8 it was
    // checked to be, as JUCE reads it.
    check.parser = XML_ParserCreate("UTF-8");
    if (check.parser == nullptr)
        return Failure(Status::Refused, "there is not enough memory to check the XML");
    XML_SetUserData(check.parser, &check);
    XML_SetElementHandler(check.parser, &ExpatCheck::OnStart, &ExpatCheck::OnEnd);
    XML_SetStartDoctypeDeclHandler(check.parser, &ExpatCheck::OnDoctype);
    XML_SetEntityDeclHandler(check.parser, &ExpatCheck::OnEntity);
    XML_SetProcessingInstructionHandler(check.parser, &ExpatCheck::OnInstruction);
    XML_SetParamEntityParsing(check.parser, XML_PARAM_ENTITY_PARSING_NEVER);

    bool ok = true;
    size_t offset = 0;
    do
    {
        const size_t chunk = std::min<size_t>(numBytes - offset, 1 << 20);
        const bool last = offset + chunk == numBytes;
        ok = XML_Parse(check.parser, text + offset, static_cast<int>(chunk), last ? 1 : 0) == XML_STATUS_OK;
        offset += chunk;
    } while (ok && offset < numBytes);

    Parsed result;
    result.status = Status::Ok;
    if (check.stop != Status::Ok)
        result = Failure(check.stop, check.reason);
    else if (!ok)
        result = Failure(Status::NotWellFormed,
                         "the XML is not well-formed: " + juce::String(XML_ErrorString(XML_GetErrorCode(check.parser)))
                             + " (line " + juce::String(static_cast<juce::int64>(XML_GetCurrentLineNumber(check.parser)))
                             + ", column "
                             + juce::String(static_cast<juce::int64>(XML_GetCurrentColumnNumber(check.parser)) + 1) + ")");
    XML_ParserFree(check.parser);
    return result;
}
} // namespace

Parsed ParseBytes(const void* data, size_t numBytes, size_t maxBytes)
{
    // JUCE's strings count in int.
    maxBytes = std::min<size_t>(maxBytes, INT_MAX - 1);
    if (numBytes > maxBytes)
        return Failure(Status::TooLarge, "it holds " + juce::String(static_cast<juce::int64>(numBytes))
                                             + " bytes, more than the " + juce::String(static_cast<juce::int64>(maxBytes))
                                             + " accepted");
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (numBytes == 0 || bytes == nullptr)
        return Failure(Status::NotWellFormed, "it is empty");

    if (const size_t bad = FindInvalidUtf8(bytes, numBytes); bad != numBytes)
        return Failure(Status::NotUtf8, "it is not valid UTF-8 at byte " + juce::String(static_cast<juce::int64>(bad)));

    const auto* text = static_cast<const char*>(data);
    if (auto checked = CheckWithExpat(text, numBytes); checked.status != Status::Ok)
        return checked;

    // JUCE reads a file's UTF-8 without its byte-order mark; so does this.
    if (numBytes >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    {
        text += 3;
        numBytes -= 3;
    }
    juce::XmlDocument document(juce::String::fromUTF8(text, static_cast<int>(numBytes)));
    Parsed parsed;
    parsed.root = document.getDocumentElement();
    if (parsed.root == nullptr)
        return Failure(Status::Refused, "the XML cannot be read: " + document.getLastParseError());
    parsed.status = Status::Ok;
    return parsed;
}

Parsed ParseText(const juce::String& text, size_t maxBytes)
{
    return ParseBytes(text.toRawUTF8(), text.getNumBytesAsUTF8(), maxBytes);
}

std::unique_ptr<juce::XmlElement> ParseTextIfTagMatches(const juce::String& text, juce::StringRef tag)
{
    auto parsed = ParseText(text);
    if (parsed.root == nullptr || !parsed.root->hasTagName(tag))
        return nullptr;
    return std::move(parsed.root);
}

Parsed ReadFile(const juce::File& file, size_t maxBytes)
{
    if (file == juce::File())
        return Failure(Status::Missing, "no file is named");
    const std::filesystem::path path(file.getFullPathName().toStdString());
    std::error_code code;
    const auto status = std::filesystem::status(path, code);
    if (status.type() == std::filesystem::file_type::not_found)
        return Failure(Status::Missing, "the file does not exist");
    // A pipe or device would block or never end.
    if (code || status.type() != std::filesystem::file_type::regular)
        return Failure(Status::Unreadable, "it is not a regular file");
    const auto size = std::filesystem::file_size(path, code);
    if (code)
        return Failure(Status::Unreadable, "its size cannot be read");
    if (size > maxBytes)
        return Failure(Status::TooLarge, "it holds " + juce::String(static_cast<juce::int64>(size))
                                             + " bytes, more than the " + juce::String(static_cast<juce::int64>(maxBytes))
                                             + " accepted");

    juce::FileInputStream in(file);
    if (in.failedToOpen())
        return Failure(Status::Unreadable, "it cannot be opened: " + in.getStatus().getErrorMessage());
    // Read at most one byte past the cap: the file may have grown since its size was taken.
    const size_t limit = std::min<size_t>(maxBytes, INT_MAX - 1) + 1;
    std::vector<char> bytes(std::min<size_t>(static_cast<size_t>(size) + 1, limit));
    size_t filled = 0;
    while (filled < limit)
    {
        if (filled == bytes.size())
            bytes.resize(std::min(limit, bytes.size() * 2));
        const int got = in.read(bytes.data() + filled, static_cast<int>(bytes.size() - filled));
        if (got < 0)
            return Failure(Status::Unreadable, "it cannot be read");
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    return ParseBytes(bytes.data(), filled, maxBytes);
}

namespace
{
bool HasElementAfterText(const juce::XmlElement& element)
{
    bool afterText = false;
    for (const auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement())
            afterText = true;
        else if (afterText || HasElementAfterText(*child))
            return true;
    }
    return false;
}
} // namespace

juce::String SingleLine(const juce::XmlElement& element)
{
    auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    if (HasElementAfterText(element))
    {
        format.newLineChars = "";
        format.lineWrapLength = std::numeric_limits<int>::max();
    }
    return element.toString(format);
}

juce::File SetAside(const juce::File& file)
{
    const juce::File aside = file.getSiblingFile(file.getFileName() + ".bad");
    std::error_code code;
    // rename replaces an older set-aside copy in one step.
    std::filesystem::rename(file.getFullPathName().toStdString(), aside.getFullPathName().toStdString(), code);
    return code ? juce::File() : aside;
}

juce::String Unreadable(const juce::File& file, const Parsed& parsed, const juce::String& what, bool setAside,
                        const juce::String& fallback)
{
    auto message = "The " + what + " " + file.getFullPathName() + " cannot be read (" + parsed.error + ")";
    // What is left of a damaged file is kept, so that the next save does not destroy it.
    if (setAside && parsed.IsDamaged())
    {
        const auto aside = SetAside(file);
        message += aside != juce::File() ? "; it was kept as " + aside.getFullPathName() : juce::String("; it could not be set aside");
    }
    return message + "; " + fallback + ".";
}
} // namespace pz::Utils::GuardedXml
