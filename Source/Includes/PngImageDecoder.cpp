#include "Includes/PngImageDecoder.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace pryx
{
juce::Image DecodePngImage(const void* data, size_t size)
{
    static constexpr unsigned char signature[] = { 0x89, 'P', 'N', 'G', 13, 10, 26, 10 };
    if (data == nullptr || size < sizeof signature || std::memcmp(data, signature, sizeof signature) != 0)
        return {};

    // The simplified reader reports every libpng error through its result.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data, size) == 0)
        return {};

    if (image.width == 0 || image.height == 0 || image.width > MaxDecodedPngSide || image.height > MaxDecodedPngSide)
    {
        png_image_free(&image);
        return {};
    }

    image.format = PNG_FORMAT_RGBA;
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
    {
        png_image_free(&image);
        return {};
    }

    juce::Image result(juce::Image::ARGB, width, height, false);
    juce::Image::BitmapData bitmap(result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* source = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x, source += 4)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*>(bitmap.getPixelPointer(x, y));
            pixel->setARGB(source[3], source[0], source[1], source[2]);
            pixel->premultiply();
        }
    }
    return result;
}
} // namespace pryx
