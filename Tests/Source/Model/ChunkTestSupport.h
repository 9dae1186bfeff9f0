#pragma once

// Saves a persist object into bytes and loads it back, as a project file would hold it.
#include "UlvoBasicStream.h"
#include "UlvoPersistStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace pryx::test
{
inline std::vector<uint8_t> SaveChunk(pz::UlvoPersist::UlvoPersistStream& object)
{
    pz::UlvoPersist::UlvoMemoryStream stream;
    EXPECT_EQ(object.SaveObject(&stream, false), pz::Result_Success);
    return stream.GetBuffer();
}

inline pz::Result LoadChunk(pz::UlvoPersist::UlvoPersistStream& object, std::vector<uint8_t> bytes)
{
    pz::UlvoPersist::UlvoMemoryStream stream(std::move(bytes));
    return object.Load(&stream);
}
} // namespace pryx::test
