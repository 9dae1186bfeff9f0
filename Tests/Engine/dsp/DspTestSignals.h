#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace dsp_test
{
// Uniform noise in [-1, 1), the same for the same seed.
inline std::vector<float> uniformNoise(size_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(count);
    for (auto& x : v)
        x = dist(rng);
    return v;
}
} // namespace dsp_test
