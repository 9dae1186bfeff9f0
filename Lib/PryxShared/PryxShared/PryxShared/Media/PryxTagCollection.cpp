#include "PryxShared/Media/PryxTagCollection.h"

#include "PryxShared/Platform/FileReplace.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstring>
#include <cwctype>

namespace pz::Media
{
const juce::Uuid PryxTagCollection::AllTagId("967fcb8e208542c1a4a8870b28b03d9a");
const juce::Uuid PryxTagCollection::FavouritesTagId("4e283e3bfd8f4e8cacb7c69cff50dc05");

namespace
{
bool SameLabel(const juce::String& a, const juce::String& b)
{
    return !CompareTagLabels(a, b) && !CompareTagLabels(b, a);
}

// Upper case of every letter, whatever locale the process runs in: a label typed as "été" finds
// "Été" in any language setting.
juce::String UpperCaseForLookUp(const juce::String& text)
{
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (unicode == static_cast<locale_t>(nullptr))
        return text.toUpperCase();
    juce::String upper;
    upper.preallocateBytes(text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        upper += juce::String::charToString(static_cast<juce::juce_wchar>(towupper_l(static_cast<wint_t>(p.getAndAdvance()), unicode)));
    return upper;
}

juce::var TagToVar(const PryxTagCollection::Tag& tag)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("id", tag.id.toString());
    object->setProperty("label", tag.label);
    object->setProperty("color", juce::String::toHexString(static_cast<juce::int64>(tag.color)));
    object->setProperty("visible", tag.visible);
    object->setProperty("favorite", tag.favorite);
    object->setProperty("weight", tag.weight);
    return juce::var(object);
}
} // namespace

bool CompareTagLabels(const juce::String& a, const juce::String& b)
{
    const auto* x = a.toRawUTF8();
    const auto* y = b.toRawUTF8();
    const auto lengthX = std::strlen(x);
    const auto lengthY = std::strlen(y);
    for (size_t i = 0; i < std::min(lengthX, lengthY); ++i)
    {
        // Only ASCII letters fold: bytes of longer characters compare as they are.
        auto cx = static_cast<unsigned char>(x[i]);
        auto cy = static_cast<unsigned char>(y[i]);
        if (cx < 0x80)
            cx = static_cast<unsigned char>(std::tolower(cx));
        if (cy < 0x80)
            cy = static_cast<unsigned char>(std::tolower(cy));
        if (cx != cy)
            return cx < cy;
    }
    return lengthX < lengthY;
}

PryxTagCollection::PryxTagCollection(juce::String collectionName, juce::File collectionFile)
    : name(std::move(collectionName)), file(std::move(collectionFile))
{
    allTag = { AllTagId, "All", DefaultColour, true, false, 0.0, true };
    favouritesTag = { FavouritesTagId, juce::String::charToString(static_cast<juce::juce_wchar>(0x2b50)),
                      FavouritesColour, true, false, 0.0, true };
}

PryxTagCollection::~PryxTagCollection() = default;

juce::String PryxTagCollection::GetName() const
{
    std::lock_guard guard(lock);
    return name;
}

void PryxTagCollection::SetName(const juce::String& newName)
{
    std::lock_guard guard(lock);
    name = newName;
}

std::vector<PryxTagCollection::Tag> PryxTagCollection::GetTags() const
{
    std::lock_guard guard(lock);
    return tags;
}

PryxTagCollection::Tag PryxTagCollection::GetAllTag() const
{
    std::lock_guard guard(lock);
    return allTag;
}

PryxTagCollection::Tag PryxTagCollection::GetFavoritesTag() const
{
    std::lock_guard guard(lock);
    return favouritesTag;
}

std::optional<PryxTagCollection::Tag> PryxTagCollection::FindTagById(const juce::Uuid& id) const
{
    std::lock_guard guard(lock);
    if (id == favouritesTag.id)
        return favouritesTag;
    for (const auto& tag : tags)
        if (tag.id == id)
            return tag;
    return std::nullopt;
}

juce::String PryxTagCollection::GetTagLabel(const juce::Uuid& id) const
{
    const auto tag = FindTagById(id);
    return tag ? tag->label : juce::String();
}

std::optional<PryxTagCollection::Tag> PryxTagCollection::FindTagByLabel(const juce::String& label) const
{
    std::lock_guard guard(lock);
    const auto upper = UpperCaseForLookUp(label);
    if (UpperCaseForLookUp(favouritesTag.label) == upper)
        return favouritesTag;
    for (const auto& tag : tags)
        if (UpperCaseForLookUp(tag.label) == upper)
            return tag;
    return std::nullopt;
}

uint32_t PryxTagCollection::GetTagColor(const juce::Uuid& id) const
{
    const auto tag = FindTagById(id);
    return tag ? tag->color : DefaultColour;
}

juce::Uuid PryxTagCollection::GetTagIdByLabel(const juce::String& label) const
{
    const auto tag = FindTagByLabel(label);
    return tag ? tag->id : juce::Uuid::null();
}

bool PryxTagCollection::IsTagLabelFree(const juce::String& label) const
{
    return !FindTagByLabel(label).has_value();
}

juce::Uuid PryxTagCollection::AddTag(const juce::String& label, uint32_t colour)
{
    if (label.isEmpty())
        return juce::Uuid::null();
    Tag tag;
    tag.label = label;
    tag.color = colour;
    {
        std::lock_guard guard(lock);
        if (AddTagInternal(std::make_unique<Tag>(tag)).failed())
            return GetTagIdByLabel(label);
        WriteToFile();
    }
    Broadcast(ETagCollectionNotificationHint::TagAdded, tag.id);
    return tag.id;
}

juce::Result PryxTagCollection::AddTagInternal(std::unique_ptr<Tag> tag)
{
    if (tag == nullptr)
        return juce::Result::fail("AddTagInternal called with a nullptr");
    std::lock_guard guard(lock);
    // Ids are what plug-ins, projects and templates refer to: one id must name one tag.
    if (tag->label.isEmpty() || tag->id.isNull() || tag->id == favouritesTag.id || tag->id == allTag.id)
        return juce::Result::fail("The tag has no label or no id of its own");
    for (const auto& stored : tags)
        if (stored.id == tag->id || SameLabel(stored.label, tag->label))
            return juce::Result::fail("A tag with that label or id exists");
    tags.push_back(*tag);
    tags.back().builtIn = false;
    Resort();
    return juce::Result::ok();
}

PryxTagCollection::Tag* PryxTagCollection::FindStored(const juce::Uuid& id)
{
    if (id == favouritesTag.id)
        return &favouritesTag;
    for (auto& tag : tags)
        if (tag.id == id)
            return &tag;
    return nullptr;
}

void PryxTagCollection::Resort()
{
    std::stable_sort(tags.begin(), tags.end(),
                     [](const Tag& a, const Tag& b) { return CompareTagLabels(a.label, b.label); });
}

juce::Result PryxTagCollection::RenameTag(const juce::Uuid& id, const juce::String& label)
{
    auto result = juce::Result::fail("Tag not found");
    {
        std::lock_guard guard(lock);
        if (auto* tag = FindStored(id))
        {
            tag->label = label;
            const bool stored = !tag->builtIn;
            Resort();
            if (stored)
                WriteToFile();
            result = juce::Result::ok();
        }
    }
    Broadcast(ETagCollectionNotificationHint::TagChanged, id);
    return result;
}

juce::Result PryxTagCollection::SetTagColor(const juce::Uuid& id, uint32_t color)
{
    auto result = juce::Result::fail("Tag not found");
    {
        std::lock_guard guard(lock);
        if (auto* tag = FindStored(id))
        {
            tag->color = color;
            if (!tag->builtIn)
                WriteToFile();
            result = juce::Result::ok();
        }
    }
    Broadcast(ETagCollectionNotificationHint::TagChanged, id);
    return result;
}

juce::Result PryxTagCollection::RemoveTag(const juce::Uuid& id)
{
    {
        std::lock_guard guard(lock);
        const auto found = std::find_if(tags.begin(), tags.end(), [&](const Tag& tag) { return tag.id == id; });
        if (found == tags.end())
            return juce::Result::fail("Tag not found");
        tags.erase(found);
        WriteToFile();
    }
    Broadcast(ETagCollectionNotificationHint::TagRemoved, id);
    return juce::Result::ok();
}

juce::var PryxTagCollection::ToVar() const
{
    std::lock_guard guard(lock);
    auto* document = new juce::DynamicObject();
    document->setProperty("name", name);
    juce::Array<juce::var> tagList;
    for (const auto& tag : tags)
        tagList.add(TagToVar(tag));
    document->setProperty("tags", tagList);
    juce::Array<juce::var> recent;
    for (const auto& id : recentlyUsed)
        recent.add(id.toString());
    document->setProperty("recentlyUsed", recent);
    return juce::var(document);
}

juce::Result PryxTagCollection::WriteToFile()
{
    std::lock_guard writeGuard(writeLock);
    const auto text = juce::JSON::toString(ToVar());
    juce::MemoryBlock bytes(text.toRawUTF8(), text.getNumBytesAsUTF8());
    bytes.append("", 1); // the file ends with one NUL byte
    if (Platform::FileReplace::ReplaceFileContents(file, bytes.getData(), bytes.getSize()))
        return juce::Result::ok();
    // A file held by another program may be free a moment later.
    juce::Thread::sleep(1000);
    if (Platform::FileReplace::ReplaceFileContents(file, bytes.getData(), bytes.getSize()))
        return juce::Result::ok();
    return juce::Result::fail("PryxTagCollection: WriteToFile failed");
}

juce::Result PryxTagCollection::LoadFromVar(const juce::var& document)
{
    const auto newName = document.getProperty("name", {});
    const auto tagList = document.getProperty("tags", {});
    if (newName.toString().isEmpty() || !tagList.isArray())
        return juce::Result::fail("The tag file holds no tag collection");
    std::lock_guard guard(lock);
    name = newName.toString();
    for (const auto& entry : *tagList.getArray())
    {
        const auto id = entry.getProperty("id", {});
        const auto label = entry.getProperty("label", {});
        const auto colour = entry.getProperty("color", {});
        if (id.isVoid() || label.isVoid() || colour.isVoid())
            continue;
        Tag tag;
        tag.id = juce::Uuid(id.toString());
        tag.label = label.toString();
        tag.color = static_cast<uint32_t>(colour.toString().getHexValue64());
        tag.visible = entry.getProperty("visible", true);
        tag.favorite = entry.getProperty("favorite", false);
        tag.weight = entry.getProperty("weight", 0.0);
        AddTagInternal(std::make_unique<Tag>(tag)); // a repeated label keeps the first
    }
    if (const auto recent = document.getProperty("recentlyUsed", {}); recent.isArray())
        for (const auto& id : *recent.getArray())
            recentlyUsed.emplace_back(id.toString());
    return juce::Result::ok();
}

juce::Result PryxTagCollection::LoadFromFile()
{
    if (!file.existsAsFile())
        return juce::Result::ok();
    juce::var document;
    if (const auto parsed = juce::JSON::parse(file.loadFileAsString(), document); parsed.failed())
        return parsed;
    return LoadFromVar(document);
}
} // namespace pz::Media
