#pragma once

// The connectivity check asked before online pages are shown. No requests are made yet (see
// ApiClient), so it answers "not reachable" until the web client exists.
namespace pz::ZBAPI
{
// showMessage: the caller wants a report when the answer is false; force: never reuse an answer
// from the last 15 seconds.
bool IsInternetReachable(bool showMessage, bool force);
} // namespace pz::ZBAPI
