#pragma once

#include <string>
#include <vector>

// A Standard MIDI File (format 0) holding a drum groove of the given style ("break-beats", "classic-house",
// "dark-trap", "default", "lofi-jam") and variation ('A' one bar, 'B' two bars). Empty for an unknown style.
std::vector<uint8_t> writeGrooveMidi(const std::string& style, char variation);
