#pragma once

#include <cstddef>
#include <cstdint>

// The packed resources, generated at build time by the resource packer.
struct BuiltInResourceRecord
{
    const char* name;
    int32_t encoding;
    int32_t originalSize;
    int32_t encodedSize;
    const uint8_t* data;
};

extern const BuiltInResourceRecord kBuiltInResources[];
extern const size_t kBuiltInResourceCount;
