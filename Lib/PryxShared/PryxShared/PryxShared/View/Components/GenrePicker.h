#pragma once

// The "Genre" form row: a combo box of genre names with "Select a genre" while nothing is chosen.
// The list is built in; once per process the first picker asks the online service for the current
// list in the background, and a list that arrives replaces it in every picker still alive.
// Message thread only, except the background request.
#include "PryxShared/View/Components/UIFormField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <utility>

namespace pz::View::Components
{
class GenrePicker : public UIFormWithComboBox, public juce::ComboBox::Listener
{
public:
    enum class RefreshResult
    {
        Updated,
        // The service answered nothing: the built-in list stays.
        Offline,
    };

    GenrePicker();
    ~GenrePicker() override;

    // Empty selection keeps a list already shown; a name the list lacks is added at the end.
    void Populate(const juce::String& selection);
    void SelectGenre(const juce::String& genreId);
    juce::String GetSelectedGenreName() const;
    // The fetched list when there is one, else the built-in one.
    static juce::var GetGenres();

    juce::String onInit() override;
    void comboBoxChanged(juce::ComboBox* box) override;

    // (genre id, genre name) of the entry the user chose.
    std::function<void(const juce::String& id, const juce::String& name)> onGenreSelected;

    // The background request: asks the service and, when it answers, applies the list.
    static RefreshResult RefreshGenres();
    // Stores a fetched list and re-populates, on the message thread, every picker still alive.
    static void ApplyFetchedGenres(const juce::var& genres);
    // Waits for a background request started by a picker (tests and shutdown).
    static bool WaitForRefresh(int timeoutMs);
    // Back to the built-in list; the next picker starts a new request.
    static void ResetGenreCache();

private:
    void AddEntry(int& counter, const juce::String& name, const juce::String& id, const juce::String& selection,
                  int& chosen);

    std::map<int, std::pair<juce::String, juce::String>> entries; // item id -> (name, id)
};
} // namespace pz::View::Components
