#include "PryxShared/View/Components/GenrePicker.h"

#include "PryxShared/Online/ApiClient.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace pz::View::Components
{
namespace
{
constexpr const char* builtInGenres = R"([
{"id":"rock","name":"Rock"},{"id":"pop","name":"Pop"},{"id":"hip-hop","name":"Hip Hop"},
{"id":"r-n-b","name":"R&B"},{"id":"electronic","name":"Electronic"},{"id":"jazz","name":"Jazz"},
{"id":"folk","name":"Folk"},{"id":"latin","name":"Latin"},{"id":"classical","name":"Classical"},
{"id":"funk","name":"Funk"},{"id":"blues","name":"Blues"},{"id":"metal","name":"Metal"},
{"id":"country","name":"Country"},{"id":"reggae","name":"Reggae"},{"id":"other","name":"Other"}])";

struct GenreState
{
    GenreState() { refreshDone.signal(); }

    std::mutex lock;
    juce::var cache;
    bool refreshStarted = false;
    juce::WaitableEvent refreshDone { true };
};

GenreState& State()
{
    static GenreState state;
    return state;
}

// Pickers alive now; message thread only.
std::vector<GenrePicker*>& LivePickers()
{
    static std::vector<GenrePicker*> pickers;
    return pickers;
}
} // namespace

GenrePicker::GenrePicker() : UIFormWithComboBox("Genre") { LivePickers().push_back(this); }

GenrePicker::~GenrePicker()
{
    auto& pickers = LivePickers();
    pickers.erase(std::remove(pickers.begin(), pickers.end(), this), pickers.end());
    field.removeListener(this);
}

juce::var GenrePicker::GetGenres()
{
    {
        std::lock_guard guard(State().lock);
        if (!State().cache.isVoid())
            return State().cache.clone();
    }
    return juce::JSON::parse(builtInGenres);
}

void GenrePicker::AddEntry(int& counter, const juce::String& name, const juce::String& id,
                           const juce::String& selection, int& chosen)
{
    ++counter;
    if (name.isNotEmpty())
        field.addItem(name, counter);
    if (selection.isNotEmpty() && selection == name)
        chosen = counter;
    entries.emplace(counter, std::make_pair(name, id));
}

void GenrePicker::Populate(const juce::String& selection)
{
    const auto genres = GetGenres();
    if (!genres.isArray() || genres.getArray()->isEmpty())
        return;
    if (selection.isEmpty() && field.getNumItems() > 0)
        return;

    field.clear(juce::sendNotificationAsync);
    field.setTextWhenNothingSelected("Select a genre");
    entries.clear();
    int counter = 0;
    int chosen = 0;
    for (const auto& genre : *genres.getArray())
    {
        const auto* object = genre.getDynamicObject();
        const auto name = object != nullptr && object->hasProperty("name") ? object->getProperty("name").toString()
                                                                           : juce::String("Other");
        const auto id = object != nullptr && object->hasProperty("id") ? object->getProperty("id").toString()
                                                                       : juce::String("other");
        AddEntry(counter, name, id, selection, chosen);
    }
    if (chosen > 0)
        field.setSelectedId(chosen, juce::sendNotificationAsync);
    else if (selection.isNotEmpty() && selection != "Genre")
    {
        // Keeps a genre of an older list that the current one no longer has.
        int unused = 0;
        AddEntry(counter, selection, selection, {}, unused);
    }
    field.addListener(this);
}

void GenrePicker::SelectGenre(const juce::String& genreId)
{
    for (const auto& [itemId, entry] : entries)
        if (entry.second == genreId)
        {
            field.setSelectedId(itemId, juce::dontSendNotification);
            return;
        }
}

juce::String GenrePicker::GetSelectedGenreName() const
{
    const auto found = entries.find(field.getSelectedId());
    return found != entries.end() ? found->second.first : juce::String();
}

juce::String GenrePicker::onInit()
{
    Populate({});
    bool startRefresh = false;
    {
        std::lock_guard guard(State().lock);
        startRefresh = !std::exchange(State().refreshStarted, true);
        if (startRefresh)
            State().refreshDone.reset();
    }
    if (startRefresh)
        juce::Thread::launch([] {
            RefreshGenres();
            State().refreshDone.signal();
        });
    return UIFormWithComboBox::onInit();
}

void GenrePicker::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &field || !onGenreSelected)
        return;
    const auto found = entries.find(field.getSelectedId());
    if (found != entries.end())
        onGenreSelected(found->second.second, found->second.first);
}

GenrePicker::RefreshResult GenrePicker::RefreshGenres()
{
    std::string json;
    if (ZBAPI::ApiClient::GetInstance().RequestGenreList(json) != ZBAPI::ApiClient::RequestStatus::Ok)
        return RefreshResult::Offline;
    const auto genres = juce::JSON::parse(juce::String::fromUTF8(json.data(), static_cast<int>(json.size())));
    if (genres.isVoid())
        return RefreshResult::Offline;
    ApplyFetchedGenres(genres);
    return RefreshResult::Updated;
}

void GenrePicker::ApplyFetchedGenres(const juce::var& genres)
{
    {
        std::lock_guard guard(State().lock);
        State().cache = genres;
    }
    juce::MessageManager::callAsync([] {
        // Copies: a picker may be deleted while another repopulates.
        const auto pickers = LivePickers();
        for (auto* picker : pickers)
            if (std::find(LivePickers().begin(), LivePickers().end(), picker) != LivePickers().end())
                picker->Populate(picker->GetSelectedGenreName());
    });
}

bool GenrePicker::WaitForRefresh(int timeoutMs) { return State().refreshDone.wait(timeoutMs); }

void GenrePicker::ResetGenreCache()
{
    WaitForRefresh(-1);
    std::lock_guard guard(State().lock);
    State().cache = juce::var();
    State().refreshStarted = false;
}
} // namespace pz::View::Components
