// Packs the engine's built-in resources into a C++ source file.
// Usage: zbresgen <resources folder> <output folder>
// The manifest (<resources folder>/manifest.txt) lists "<name> <encoding> <source>" in name order;
// source "file" reads <resources folder>/<name>, "gen" makes the content here (impulse responses,
// sounds, grooves). Encoding 1 entries are LZ-compressed.

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "GrooveWriter.h"
#include "ImpulseGenerator.h"
#include "LZEncoder.h"
#include "resources/LZDecoder.h"

namespace fs = std::filesystem;

namespace
{
struct ManifestEntry
{
    std::string name;
    int encoding = 0;
    std::string source;
};

std::vector<uint8_t> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileIfChanged(const fs::path& path, const std::string& text)
{
    std::error_code ec;
    if (fs::exists(path, ec))
    {
        const std::vector<uint8_t> old = readFile(path);
        if (old.size() == text.size() && std::equal(old.begin(), old.end(), text.begin()))
            return;
    }
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        out << text;
        if (!out)
            throw std::runtime_error("cannot write " + temp.string());
    }
    fs::rename(temp, path);
}

std::vector<uint8_t> encodeFlac(const GeneratedAudio& audio, const fs::path& path)
{
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (!encoder)
        throw std::runtime_error("FLAC encoder unavailable");
    const auto channels = static_cast<unsigned>(audio.numChannels);
    const size_t frames = audio.samples.size() / channels;
    FLAC__stream_encoder_set_channels(encoder, channels);
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, static_cast<unsigned>(audio.sampleRate));
    FLAC__stream_encoder_set_compression_level(encoder, 8);
    FLAC__stream_encoder_set_total_samples_estimate(encoder, frames);
    if (FLAC__stream_encoder_init_file(encoder, path.c_str(), nullptr, nullptr) != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
    {
        FLAC__stream_encoder_delete(encoder);
        throw std::runtime_error("cannot start FLAC encoder for " + path.string());
    }
    std::vector<FLAC__int32> pcm(audio.samples.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<FLAC__int32>(std::lround(std::clamp(audio.samples[i], -1.0f, 1.0f) * 32767.0f));
    const bool ok = FLAC__stream_encoder_process_interleaved(encoder, pcm.data(), static_cast<unsigned>(frames)) &&
                    FLAC__stream_encoder_finish(encoder);
    FLAC__stream_encoder_delete(encoder);
    if (!ok)
        throw std::runtime_error("FLAC encoding failed for " + path.string());
    return readFile(path);
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<uint8_t> generate(const std::string& name, const fs::path& workDir)
{
    if (endsWith(name, ".flac"))
    {
        GeneratedAudio audio;
        const std::string base = name.substr(0, name.size() - 5);
        if (!generateAudioResource(base, audio))
            throw std::runtime_error("no audio recipe for " + name);
        return encodeFlac(audio, workDir / name);
    }
    if (endsWith(name, ".mid"))
    {
        // brimlet_<style>_<A|B>.mid
        const std::string prefix = "brimlet_";
        const std::string stem = name.substr(0, name.size() - 4);
        if (stem.rfind(prefix, 0) != 0 || stem.size() < prefix.size() + 3)
            throw std::runtime_error("unexpected groove name " + name);
        const char variation = stem.back();
        const std::string style = stem.substr(prefix.size(), stem.size() - prefix.size() - 2);
        std::vector<uint8_t> midi = writeGrooveMidi(style, variation);
        if (midi.empty())
            throw std::runtime_error("no groove style for " + name);
        std::ofstream(workDir / name, std::ios::binary).write(reinterpret_cast<const char*>(midi.data()),
                                                             static_cast<std::streamsize>(midi.size()));
        return midi;
    }
    throw std::runtime_error("cannot generate " + name);
}

// Documents another part of the tree supplies; a minimal valid stand-in keeps the build going until then.
std::vector<uint8_t> fallbackDocument(const std::string& name)
{
    std::string text;
    if (name == "effects.json")
        text = R"({"effects":{},"effectsUI":{},"presets":{},"presetsUI":{},"recommended":{},"version":"10.2.31"})";
    else if (name == "localisation.json")
        text = R"({"en":{}})";
    else
        throw std::runtime_error("missing resource file " + name);
    std::cerr << "zbresgen: " << name << " not found, packing a minimal document\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

void appendByteLiteral(std::string& out, const std::vector<uint8_t>& bytes)
{
    out += "    \"";
    size_t column = 0;
    for (uint8_t b : bytes)
    {
        if (column >= 120)
        {
            out += "\"\n    \"";
            column = 0;
        }
        if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"' && b != '?')
        {
            out.push_back(static_cast<char>(b));
            ++column;
        }
        else
        {
            // Always three octal digits, so a following digit cannot join the escape.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", b);
            out += escape;
            column += 4;
        }
    }
    out += "\"";
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: zbresgen <resources folder> <output folder>\n";
        return 2;
    }
    try
    {
        const fs::path resources = argv[1];
        const fs::path outDir = argv[2];
        const fs::path workDir = outDir / "generated-resources";
        fs::create_directories(workDir);

        std::vector<ManifestEntry> manifest;
        {
            std::ifstream in(resources / "manifest.txt");
            if (!in)
                throw std::runtime_error("cannot read manifest.txt");
            std::string line;
            while (std::getline(in, line))
            {
                if (line.empty() || line[0] == '#')
                    continue;
                std::istringstream fields(line);
                ManifestEntry e;
                if (!(fields >> e.name >> e.encoding >> e.source) || (e.encoding != 0 && e.encoding != 1) ||
                    (e.source != "file" && e.source != "gen"))
                    throw std::runtime_error("bad manifest line: " + line);
                manifest.push_back(e);
            }
        }
        for (size_t i = 1; i < manifest.size(); ++i)
            if (!(manifest[i - 1].name < manifest[i].name))
                throw std::runtime_error("manifest not in name order at " + manifest[i].name);

        std::string cpp;
        cpp += "// Generated by zbresgen from the engine's resources folder. Do not edit.\n";
        cpp += "#include \"resources/BuiltInResourceTable.h\"\n\nnamespace\n{\n";
        std::string table = "const BuiltInResourceRecord kBuiltInResources[] = {\n";
        for (size_t i = 0; i < manifest.size(); ++i)
        {
            const ManifestEntry& e = manifest[i];
            std::vector<uint8_t> content;
            if (e.source == "gen")
                content = generate(e.name, workDir);
            else if (fs::exists(resources / e.name))
                content = readFile(resources / e.name);
            else
                content = fallbackDocument(e.name);

            const std::vector<uint8_t> stored = e.encoding == 1 ? lzCompress(content) : content;
            if (e.encoding == 1)
            {
                // The engine's own decoder must give the content back exactly.
                std::vector<uint8_t> check(content.size());
                const zb::LZDecodeResult r = zb::lzDecompress(stored.data(), stored.size(), check.data(), check.size());
                if (r.corrupt || r.outSize != content.size() || check != content)
                    throw std::runtime_error("compressed " + e.name + " does not decode to its content");
            }
            cpp += "const char kData" + std::to_string(i) + "[] =\n";
            appendByteLiteral(cpp, stored);
            cpp += ";\n";
            table += "    { \"" + e.name + "\", " + std::to_string(e.encoding) + ", " + std::to_string(content.size()) +
                     ", " + std::to_string(stored.size()) + ", reinterpret_cast<const uint8_t*>(kData" +
                     std::to_string(i) + ") },\n";
        }
        cpp += "} // namespace\n\n" + table + "};\n\nconst size_t kBuiltInResourceCount = " +
               std::to_string(manifest.size()) + ";\n";
        writeFileIfChanged(outDir / "BuiltInResources.cpp", cpp);
    }
    catch (const std::exception& e)
    {
        std::cerr << "zbresgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
