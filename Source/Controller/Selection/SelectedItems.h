#pragma once

// One container per selection type: the selected items of one kind, grouped by the object that owns
// them, in the order they were selected, with an anchor per group for range selections. Message
// thread only; containers broadcast nothing, the selection controller does.
#include "Model/PryxMidiEvent.h"
#include "Time/Time.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace pryx
{
class SelectionController;

enum ESelectionTypes : int32_t
{
    ESelectionTypes_Tracks = 1,
    ESelectionTypes_Clips = 2,
    ESelectionTypes_MidiNotes = 4,
    ESelectionTypes_InspectorModules = 8,
    ESelectionTypes_ArrangerSections = 16,
    ESelectionTypes_LyricLines = 32,
    ESelectionTypes_TimeRanges = 64,
    ESelectionTypes_AutomationPoints = 128,
};

enum ESelectionMode : int32_t
{
    ESelectionMode_Replace = 0,
    ESelectionMode_Extend = 1,
    ESelectionMode_Toggle = 2,
    ESelectionMode_Include = 3,
    ESelectionMode_Add = 4,
    // Resolved by the selection controller from the keyboard modifiers; never reaches a container.
    ESelectionMode_FromModifiers = 8,
};

// A selected stretch of a lane's time line, kept as given: the end may lie before the start.
struct TimeRange
{
    Time start = Time::FromUTicks(0);
    Time end = Time::FromUTicks(0);

    // Decided in the start's kind; a NaN never reverses a range.
    bool IsReversed() const noexcept
    {
        return start.GetKind() == Time::UTicks ? start.GetUTicks() > end.GetUTicks() : start.GetValue() > end.GetValue();
    }
    Time GetEarlier() const noexcept { return IsReversed() ? end : start; }
    Time GetLater() const noexcept { return IsReversed() ? start : end; }
    // The earlier endpoint is not before the later one.
    bool IsEmpty() const noexcept { return !(GetEarlier() < GetLater()); }

    // The range stretched or shrunk to t: its start is the kept endpoint and its end t. Within the
    // range the endpoint nearer to t moves; values are read in t's kind.
    TimeRange ExtendedTo(const Time& t) const noexcept
    {
        const auto value = [&t](const Time& x) { return t.GetKind() == Time::UTicks ? static_cast<double>(x.GetUTicks()) : x.GetValue(); };
        const Time lo = GetEarlier();
        const Time hi = GetLater();
        const double tv = value(t), lv = value(lo), hv = value(hi);
        if (tv == lv || tv == hv)
            return *this;
        if (lv < tv && tv < hv)
            return { tv - lv < hv - tv ? hi : lo, t };
        return { tv < lv ? hi : lo, t };
    }

    // Independent of the stored order; endpoints of different kinds are never equal.
    bool operator==(const TimeRange& other) const noexcept
    {
        const auto same = [](const Time& a, const Time& b)
        { return a.GetKind() == b.GetKind() && (a.GetKind() == Time::UTicks ? a.GetUTicks() == b.GetUTicks() : a.GetValue() == b.GetValue()); };
        return same(GetEarlier(), other.GetEarlier()) && same(GetLater(), other.GetLater());
    }
};

template <int Type>
struct SelectionItemKind;
template <>
struct SelectionItemKind<1> { using Item = juce::Uuid; };
template <>
struct SelectionItemKind<2> { using Item = juce::Uuid; };
template <>
struct SelectionItemKind<4> { using Item = std::shared_ptr<PryxMidiNote>; };
template <>
struct SelectionItemKind<8> { using Item = juce::Uuid; };
template <>
struct SelectionItemKind<16> { using Item = int32_t; };
template <>
struct SelectionItemKind<32> { using Item = int32_t; };
template <>
struct SelectionItemKind<64> { using Item = TimeRange; };
template <>
struct SelectionItemKind<128> { using Item = int32_t; };

// Keys hash like the framework's Uuid hash: h = h * 101 + byte over the 16 bytes.
struct SelectionKeyHash
{
    size_t operator()(const juce::Uuid& key) const noexcept
    {
        uint64_t h = 0;
        const auto* bytes = key.getRawData();
        for (size_t i = 0; i < 16; ++i)
            h = h * 101 + bytes[i];
        return static_cast<size_t>(h);
    }
};

class ISelectedItems
{
public:
    virtual ~ISelectedItems() = default;

    virtual int32_t GetType() const = 0;
    virtual bool IsEmpty(const juce::Uuid& key) const = 0;
    virtual bool IsEmpty() const = 0;
    virtual size_t GetCount(const juce::Uuid& key) const = 0;
    virtual size_t GetCount() const = 0;
    // True when the key had an anchor.
    virtual bool RemoveKey(const juce::Uuid& key) = 0;
    virtual void Clear() = 0;

    virtual bool MoveSelectionUp(bool) { return false; }
    virtual bool MoveSelectionDown(bool) { return false; }
    virtual bool MoveSelectionLeft(bool) { return false; }
    virtual bool MoveSelectionRight(bool) { return false; }
};

template <int Type>
class SelectedItems : public ISelectedItems
{
public:
    using Item = typename SelectionItemKind<Type>::Item;
    using Items = std::vector<Item>;
    using Entries = std::unordered_map<juce::Uuid, Items, SelectionKeyHash>;

    explicit SelectedItems(SelectionController& ownerController) : owner(&ownerController) {}

    int32_t GetType() const override { return Type; }
    bool IsEmpty(const juce::Uuid& key) const override { return GetItems(key).empty(); }
    bool IsEmpty() const override
    {
        for (const auto& [key, items] : entries)
            if (!items.empty())
                return false;
        return true;
    }
    size_t GetCount(const juce::Uuid& key) const override { return GetItems(key).size(); }
    size_t GetCount() const override
    {
        size_t count = 0;
        for (const auto& [key, items] : entries)
            count += items.size();
        return count;
    }
    bool RemoveKey(const juce::Uuid& key) override
    {
        entries.erase(key);
        return anchors.erase(key) > 0;
    }
    void Clear() override
    {
        entries.clear();
        anchors.clear();
    }

    virtual void SelectItem(const juce::Uuid& key, const Item& item, bool clearFirst)
    {
        if (clearFirst)
            Clear();
        if (!ContainsItem(key, item))
            GetItemsOrAdd(key).push_back(item);
    }
    virtual void SetAnchor(const juce::Uuid& key, const Items& items)
    {
        if (!items.empty())
            anchors[key] = items.front();
    }
    virtual void SelectRange(const juce::Uuid&, const Item&, const Item&) {}
    virtual void ExtendSelection(const juce::Uuid& key, const Item& item)
    {
        const auto anchor = anchors.find(key);
        if (anchor == anchors.end() || !anchor->second.has_value())
            return;
        const Item from = *anchor->second;
        RemoveKey(key);
        anchors[key] = from;
        SelectRange(key, from, item);
    }
    virtual void ToggleItem(const juce::Uuid& key, const Item& item)
    {
        auto& items = GetItemsOrAdd(key);
        for (auto it = items.begin(); it != items.end(); ++it)
            if (*it == item)
            {
                items.erase(it);
                return;
            }
        items.push_back(item);
    }
    virtual void RemoveItem(const juce::Uuid& key, const Item& item)
    {
        const auto entry = entries.find(key);
        if (entry == entries.end())
            return;
        auto& items = entry->second;
        for (auto it = items.begin(); it != items.end(); ++it)
            if (*it == item)
            {
                items.erase(it);
                break;
            }
        if (items.empty())
            entries.erase(entry);
    }

    bool ContainsItem(const juce::Uuid& key, const Item& item) const
    {
        for (const auto& existing : GetItems(key))
            if (existing == item)
                return true;
        return false;
    }
    // Never creates an entry.
    const Items& GetItems(const juce::Uuid& key) const
    {
        static const Items none;
        const auto entry = entries.find(key);
        return entry == entries.end() ? none : entry->second;
    }
    const Items& GetUnkeyedItems() const { return GetItems(juce::Uuid::null()); }
    Items& GetItemsOrAdd(const juce::Uuid& key) { return entries[key]; }
    const Entries& GetEntries() const noexcept { return entries; }
    const std::optional<Item>* GetAnchor(const juce::Uuid& key) const
    {
        const auto anchor = anchors.find(key);
        return anchor == anchors.end() ? nullptr : &anchor->second;
    }

    void SelectItems(const juce::Uuid& key, const Items& items, int32_t mode)
    {
        if (mode == ESelectionMode_Replace)
            RemoveKey(key);
        if (items.empty())
            return;
        if (IsEmpty(key) || mode == ESelectionMode_Toggle)
            SetAnchor(key, items);
        for (const auto& item : items)
        {
            switch (mode)
            {
                case ESelectionMode_Replace:
                case ESelectionMode_Include:
                case ESelectionMode_Add: SelectItem(key, item, false); break;
                case ESelectionMode_Extend: ExtendSelection(key, item); break;
                case ESelectionMode_Toggle: ToggleItem(key, item); break;
                default: break;
            }
        }
    }
    void SelectItems(const Items& items, int32_t mode) { SelectItems(juce::Uuid::null(), items, mode); }
    void SelectItems(const std::set<Item>& items, int32_t mode)
    {
        SelectItems(juce::Uuid::null(), Items(items.begin(), items.end()), mode);
    }

    // Same keys with the same items in the same order; anchors are not compared.
    bool HasSameItems(const SelectedItems& other) const
    {
        size_t keys = 0;
        for (const auto& [key, items] : entries)
        {
            if (items.empty())
                continue;
            ++keys;
            if (other.GetItems(key) != items)
                return false;
        }
        size_t otherKeys = 0;
        for (const auto& [key, items] : other.entries)
            otherKeys += items.empty() ? 0 : 1;
        return keys == otherKeys;
    }

protected:
    SelectionController& GetOwner() const noexcept { return *owner; }

private:
    SelectionController* owner;
    Entries entries;
    std::map<juce::Uuid, std::optional<Item>> anchors;
};

using AutomationPointSelection = SelectedItems<128>;
} // namespace pryx
