#include "PryxShared/View/Components/CircleOfFifths/MusicalKeyTable.h"

namespace pz::View::Components::CircleOfFifths
{
// C sharp major, not D flat; B flat minor, not A sharp: the names musicians expect on the circle.
const std::array<MusicalKeyEntry, 24> MusicalKeyTable { {
    { "c_key", "C", "C Major", 0 },
    { "g_key", "G", "G Major", 0 },
    { "d_key", "D", "D Major", 0 },
    { "a_key", "A", "A Major", 0 },
    { "e_key", "E", "E Major", 0 },
    { "b_key", "B", "B Major", 0 },
    { "f_sharp_key", "F\u266F", "F\u266F Major", 0 },
    { "c_sharp_key", "C\u266F", "C\u266F Major", 0 },
    { "ab_key", "A\u266D", "A\u266D Major", 0 },
    { "eb_key", "E\u266D", "E\u266D Major", 0 },
    { "bb_key", "B\u266D", "B\u266D Major", 0 },
    { "f_key", "F", "F Major", 0 },
    { "am_key", "Am", "A Minor", 1 },
    { "em_key", "Em", "E Minor", 1 },
    { "bm_key", "Bm", "B Minor", 1 },
    { "fm_sharp_key", "F\u266Fm", "F\u266F Minor", 1 },
    { "cm_sharp_key", "C\u266Fm", "C\u266F Minor", 1 },
    { "gm_sharp_key", "G\u266Fm", "G\u266F Minor", 1 },
    { "dm_sharp_key", "D\u266Fm", "D\u266F Minor", 1 },
    { "bm_flat_key", "B\u266Dm", "B\u266D Minor", 1 },
    { "fm_key", "Fm", "F Minor", 1 },
    { "cm_key", "Cm", "C Minor", 1 },
    { "gm_key", "Gm", "G Minor", 1 },
    { "dm_key", "Dm", "D Minor", 1 },
} };
} // namespace pz::View::Components::CircleOfFifths
