#pragma once

// The one way XML that comes from outside the program (files on disk, texts stored in them) is
// read. JUCE's XmlDocument can loop forever or read past its buffer on damaged input, so it only
// ever sees a document that passed a size cap, a strict UTF-8 check and expat's well-formedness
// check. Document type declarations are refused outright: none of our files has one, and they
// are what entity-expansion attacks need. So are processing instructions: JUCE's parser loops
// forever on one followed by text inside an element, and none of our files has one either.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace pz::Utils::GuardedXml
{
// Orders of magnitude above any file the program writes; a larger one is refused unread.
constexpr size_t MaxBytes = 16 * 1024 * 1024;
// Parsing and every later walk of the tree recurse per level; our files nest a handful deep.
constexpr int MaxDepth = 256;

enum class Status
{
    Ok,
    Missing,       // no file there
    Unreadable,    // there, but not a regular file or it cannot be opened or read
    TooLarge,
    NotUtf8,
    Unsupported,   // DOCTYPE, entity declaration or processing instruction
    TooDeep,
    NotWellFormed,
    Refused        // well-formed, but JUCE's parser did not accept it
};

struct Parsed
{
    std::unique_ptr<juce::XmlElement> root; // set only when status is Ok
    Status status = Status::Missing;
    juce::String error;                     // what is wrong, empty when status is Ok

    // The content itself is bad, as opposed to being absent or out of reach.
    bool IsDamaged() const { return status != Status::Ok && status != Status::Missing && status != Status::Unreadable; }
};

Parsed ParseBytes(const void* data, size_t numBytes, size_t maxBytes = MaxBytes);
Parsed ParseText(const juce::String& text, size_t maxBytes = MaxBytes);
Parsed ReadFile(const juce::File& file, size_t maxBytes = MaxBytes);

// The element of ParseText when its tag matches, else null.
std::unique_ptr<juce::XmlElement> ParseTextIfTagMatches(const juce::String& text, juce::StringRef tag);

// The element as one line of text without a header, as TextFormat().singleLine() writes it.
// JUCE's single-line writer dereferences a null line break for an element that follows text inside
// its parent; such mixed content is written without line breaks but with indentation spaces instead.
juce::String SingleLine(const juce::XmlElement& element);

// Renames a damaged file to "<name>.bad" beside it, replacing an older one; the bytes are kept.
// Returns the new file, or juce::File() when the rename failed.
juce::File SetAside(const juce::File& file);

// The message for a file that could not be read: "The <what> <path> cannot be read (<error>)",
// with "; it was kept as <path>.bad" when a damaged file was set aside (only when setAside holds),
// and the fallback that applies instead ("; the defaults are used.").
juce::String Unreadable(const juce::File& file, const Parsed& parsed, const juce::String& what, bool setAside,
                        const juce::String& fallback);
} // namespace pz::Utils::GuardedXml
