#pragma once

#include "core/Result.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

// Complex values are two floats, real part first; complex arrays are interleaved float pairs.
using FFTComplex = std::complex<float>;

// Power-of-two FFTs in single precision with process-wide twiddle tables.
// Complex transforms of 2^log2N points (unscaled both ways) and real transforms of 2^log2N samples with a
// packed spectrum of N/2 complex slots: slot 0 holds (DC, Nyquist), slots 1..N/2-1 the bins; the real inverse
// is scaled by 1/N. Transforms take no lock and allocate nothing, so any thread may run them.
class FFT
{
public:
    static constexpr uint32_t DEFAULT_MAX_LOG2N = 17;

    // Makes sure the tables cover sizes up to 2^maxLog2N (done for DEFAULT_MAX_LOG2N at program start).
    // A larger request builds a new set of tables; the old set stays alive, so transforms running meanwhile
    // keep reading valid memory.
    static zb::Result setup(uint32_t maxLog2N);
    static uint32_t getMaxLog2N() noexcept;
    // Chooses between the 256-bit passes (when the processor has AVX2 and FMA, the default) and the 128-bit ones,
    // which agree with them to rounding; lets both be checked on one machine. Returns false when wide is not
    // available.
    static bool setVectorWidth(bool wide) noexcept;

    // src may equal dst. Arrays hold 2^log2N complex values (2 * 2^log2N floats).
    static void forwardComplex(const float* src, float* dst, uint32_t log2N);
    static void inverseComplex(const float* src, float* dst, uint32_t log2N);
    static void forwardComplex(const FFTComplex* src, FFTComplex* dst, uint32_t log2N)
    {
        forwardComplex(reinterpret_cast<const float*>(src), reinterpret_cast<float*>(dst), log2N);
    }
    static void inverseComplex(const FFTComplex* src, FFTComplex* dst, uint32_t log2N)
    {
        inverseComplex(reinterpret_cast<const float*>(src), reinterpret_cast<float*>(dst), log2N);
    }

    // sig: N floats; spec: N/2 complex (N floats); they may be the same memory.
    static void forwardReal(const float* sig, float* spec, uint32_t log2N);
    static void inverseReal(const float* spec, float* sig, uint32_t log2N);
    static void forwardReal(const float* sig, FFTComplex* spec, uint32_t log2N)
    {
        forwardReal(sig, reinterpret_cast<float*>(spec), log2N);
    }
    static void inverseReal(const FFTComplex* spec, float* sig, uint32_t log2N)
    {
        inverseReal(reinterpret_cast<const float*>(spec), sig, log2N);
    }

    // Size-checked forms.
    static void forwardReal(const std::vector<float>& sig, std::vector<FFTComplex>& spec, uint32_t log2N);
    static void inverseReal(const std::vector<FFTComplex>& spec, std::vector<float>& sig, uint32_t log2N);

    // In place over one vector of any element type holding at least N floats' worth of bytes.
    template <typename T>
    static void forwardReal(std::vector<T>& sigSpec, uint32_t log2N)
    {
        const size_t minSizeInBytes = sizeof(float) * (size_t(1) << (log2N < 63 ? log2N : 0));
        if (checkInPlaceSize(sigSpec.size() * sizeof(T) >= minSizeInBytes, true))
            forwardReal(reinterpret_cast<const float*>(sigSpec.data()), reinterpret_cast<float*>(sigSpec.data()),
                        log2N);
    }
    template <typename T>
    static void inverseReal(std::vector<T>& specSig, uint32_t log2N)
    {
        const size_t minSizeInBytes = sizeof(float) * (size_t(1) << (log2N < 63 ? log2N : 0));
        if (checkInPlaceSize(specSig.size() * sizeof(T) >= minSizeInBytes, false))
            inverseReal(reinterpret_cast<const float*>(specSig.data()), reinterpret_cast<float*>(specSig.data()),
                        log2N);
    }

private:
    // Reports a failed size check of the in-place forms (forward: forwardReal, else inverseReal).
    static bool checkInPlaceSize(bool ok, bool forward);
};

// First butterfly stage of the 4- and 8-point complex transforms, in place; s is +1 forward, -1 inverse.
void fftFirstStage4(FFTComplex* x0, FFTComplex* x1, FFTComplex* x2, FFTComplex* x3, int32_t s);
void fftFirstStage8(FFTComplex* x0, FFTComplex* x1, FFTComplex* x2, FFTComplex* x3, FFTComplex* x4, FFTComplex* x5,
                    FFTComplex* x6, FFTComplex* x7, int32_t s);

// Zero-latency FIR convolution of one channel by FFT overlap-add. Kernels longer than one FFT allows are cut
// into equal partitions added at their offsets. One thread only.
class FastOLAConvolver
{
public:
    static constexpr uint64_t MAX_LOG2_FFT_SIZE_LIMIT = 14;

    void init(uint64_t maxBlockSize_);
    void setConvolutionKernel(const std::vector<float>& kernel);
    // in null: silence; out null: output not wanted (the tail still advances). numFrames <= maxBlockSize.
    void process(const float* in, float* out, uint64_t numFrames, uint64_t numCh);

    uint64_t getFftSize() const noexcept { return uint64_t(1) << log2FftSize; }
    uint64_t getPartitionLength() const noexcept { return partitionLength; }
    uint64_t getNumPartitions() const noexcept { return numPartitions; }

private:
    uint64_t maxBlockSize = 0;
    uint64_t kernelSize = 0;
    uint64_t numKernelChannels = 0;
    uint64_t log2FftSize = 0;
    uint64_t partitionLength = 0;
    uint64_t numPartitions = 0;
    std::vector<std::vector<std::vector<FFTComplex>>> kernelSpectra;
    std::vector<FFTComplex> inputSpectrum;
    std::vector<float> timeBuffer;
    std::vector<FFTComplex> productSpectrum;
    std::vector<float> outputBuffer;
    std::vector<std::vector<float>> overlaps;
};
