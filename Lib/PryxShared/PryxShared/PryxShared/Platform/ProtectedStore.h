#pragma once

// Per-user protected store for secrets (the desktop's Secret Service). When the service cannot be
// reached the secret lives in memory for this run only; it never goes to a plain file.
#include <string>

namespace pz::Platform::ProtectedStore
{
// Empty when nothing is stored under the name.
std::string Load(const std::string& name);
// An empty secret removes the entry. Answers whether the secret reached the persistent store.
bool Store(const std::string& name, const std::string& secret);
} // namespace pz::Platform::ProtectedStore
