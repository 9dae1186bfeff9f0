#include "resources/BundledAudio.h"

#include <FLAC/stream_decoder.h>
#include <cstring>
#include <memory>

#include "core/ErrorReport.h"
#include "resources/ResourceManager.h"

namespace
{
struct MemoryFlacSource
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    std::vector<float>* samples = nullptr;
    unsigned channels = 0;
    unsigned sampleRate = 0;
    unsigned bitsPerSample = 0;
    uint64_t expectedFrames = 0; // from STREAMINFO; 0 when unknown
    bool failed = false;
};

FLAC__StreamDecoderReadStatus readCallback(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
{
    auto& src = *static_cast<MemoryFlacSource*>(client);
    if (src.pos >= src.size)
    {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    const size_t n = std::min(*bytes, src.size - src.pos);
    std::memcpy(buffer, src.data + src.pos, n);
    src.pos += n;
    *bytes = n;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__bool eofCallback(const FLAC__StreamDecoder*, void* client)
{
    const auto& src = *static_cast<MemoryFlacSource*>(client);
    return src.pos >= src.size;
}

FLAC__StreamDecoderWriteStatus writeCallback(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                             const FLAC__int32* const buffer[], void* client)
{
    auto& src = *static_cast<MemoryFlacSource*>(client);
    const unsigned channels = frame->header.channels;
    const unsigned bits = frame->header.bits_per_sample;
    if (channels == 0 || bits == 0 || bits > 32 || (src.channels != 0 && channels != src.channels))
    {
        src.failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    src.channels = channels;
    src.sampleRate = frame->header.sample_rate;
    src.bitsPerSample = bits;
    const double scale = 1.0 / static_cast<double>(1ull << (bits - 1));
    const unsigned blocksize = frame->header.blocksize;
    std::vector<float>& out = *src.samples;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(blocksize) * channels);
    for (unsigned i = 0; i < blocksize; ++i)
        for (unsigned c = 0; c < channels; ++c)
            out[start + static_cast<size_t>(i) * channels + c] = static_cast<float>(buffer[c][i] * scale);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void metadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
{
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
        static_cast<MemoryFlacSource*>(client)->expectedFrames = metadata->data.stream_info.total_samples;
}

void errorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client)
{
    static_cast<MemoryFlacSource*>(client)->failed = true;
}

struct DecoderDeleter
{
    void operator()(FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete(d); }
};
} // namespace

bool decodeFlacBytes(const uint8_t* data, size_t size, std::vector<float>& samples, int32_t& sampleRate,
                     int32_t& numChannels)
{
    samples.clear();
    sampleRate = 0;
    numChannels = 0;

    // Checked up front: libFLAC skips garbage looking for a frame, which would accept noise.
    if (data == nullptr || size < 4 || std::memcmp(data, "fLaC", 4) != 0)
        return false;

    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
    if (!decoder)
        return false;
    MemoryFlacSource src;
    src.data = data;
    src.size = size;
    std::vector<float> decoded;
    src.samples = &decoded;
    if (FLAC__stream_decoder_init_stream(decoder.get(), readCallback, nullptr, nullptr, nullptr, eofCallback,
                                         writeCallback, metadataCallback, errorCallback, &src) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return false;
    const bool processed = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(decoder.get());
    FLAC__stream_decoder_finish(decoder.get());
    if (!processed || src.failed || state != FLAC__STREAM_DECODER_END_OF_STREAM || src.channels == 0)
        return false;
    // A stream cut at a frame boundary ends cleanly; its announced length tells.
    if (src.expectedFrames != 0 && decoded.size() != src.expectedFrames * src.channels)
        return false;

    samples = std::move(decoded);
    sampleRate = static_cast<int32_t>(src.sampleRate);
    numChannels = static_cast<int32_t>(src.channels);
    return true;
}

bool getBundledAudio(const std::string& name, std::vector<float>& samples, int32_t& sampleRate, int32_t& numChannels)
{
    std::vector<uint8_t> bytes;
    const zb::Result result = ResourceManager::getResourceData(name + ".flac", bytes);
    if (!ZB_ASSERT_AS(result.ok, "result.ok", "getBundledAudio", "ResourceManager::getResourceData() failed. msg:%s",
                      result.message.c_str()))
        return false;
    if (!decodeFlacBytes(bytes.data(), bytes.size(), samples, sampleRate, numChannels))
    {
        zb::reportAssertionFailure("decoded", __FILE__, __LINE__, "getBundledAudio",
                                   "Couldn't decode FLAC resource %s", name.c_str());
        return false;
    }
    return true;
}
