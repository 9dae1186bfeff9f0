#pragma once

// The JACK client library writes its errors and notes to standard error, for example on every start
// without a running JACK server when the audio device types are scanned. This hands them to a
// function of the program instead.
namespace pz::Platform::JackMessages
{
// Called on whatever thread the library reports from; one message per call, without a line end.
using Receiver = void (*)(const char* text);

// Loads the JACK client library when it is installed (the audio device layer loads the same one) and
// sends its messages to receiver; nullptr gives them back to the library's own output. Returns whether
// the library was found.
bool Redirect(Receiver receiver);
} // namespace pz::Platform::JackMessages
