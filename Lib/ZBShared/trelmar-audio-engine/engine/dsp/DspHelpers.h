#pragma once

// Stateless vector, window, channel-layout and sample-format helpers shared by the engine's DSP code.
// Vector helpers: each operand is a pointer followed by its stride in elements, scalars by pointer,
// the element count last.

#include <cstddef>
#include <cstdint>
#include <vector>

using DSP_Stride = int64_t;
using DSP_Length = uint64_t;

// A complex vector viewed through two pointers into interleaved (re, im) data: element i is (re[2i], im[2i]).
struct SplitComplexPair
{
    float* re = nullptr;
    float* im = nullptr;
};

// Real vectors
void DSP_vsmul(const float* A, DSP_Stride IA, const float* b, float* C, DSP_Stride IC, DSP_Length N);
void DSP_vcopy(const float* A, DSP_Stride IA, float* C, DSP_Stride IC, DSP_Length N);
void DSP_vclr(float* C, DSP_Stride IC, DSP_Length N);
void DSP_vadd(const float* A, DSP_Stride IA, const float* B, DSP_Stride IB, float* C, DSP_Stride IC, DSP_Length N);
void DSP_vsub(const float* A, DSP_Stride IA, const float* B, DSP_Stride IB, float* C, DSP_Stride IC, DSP_Length N);
void DSP_vmul(const float* A, DSP_Stride IA, const float* B, DSP_Stride IB, float* C, DSP_Stride IC, DSP_Length N);
void DSP_vma(const float* A, DSP_Stride IA, const float* B, DSP_Stride IB, const float* C, DSP_Stride IC, float* D,
             DSP_Stride ID, DSP_Length N);
void DSP_vsma(const float* A, DSP_Stride IA, const float* b, const float* C, DSP_Stride IC, float* D, DSP_Stride ID,
              DSP_Length N);
void DSP_vsadd(const float* A, DSP_Stride IA, const float* b, float* C, DSP_Stride IC, DSP_Length N);
void DSP_vclip(const float* A, DSP_Stride IA, const float* lo, const float* hi, float* C, DSP_Stride IC, DSP_Length N);
void DSP_vfill(const float* b, float* C, DSP_Stride IC, DSP_Length N);
void DSP_vramp(const float* a, const float* b, float* C, DSP_Stride IC, DSP_Length N);
void DSP_vrvrs(float* C, DSP_Stride IC, DSP_Length N);
void DSP_vfrac(const float* A, DSP_Stride IA, float* C, DSP_Stride IC, DSP_Length N);
void DSP_maxmgv(const float* A, DSP_Stride IA, float* c, DSP_Length N);
void DSP_measqv(const float* A, DSP_Stride IA, float* c, DSP_Length N);
void DSP_rmsqv(const float* A, DSP_Stride IA, float* c, DSP_Length N);
void DSP_sve(const float* A, DSP_Stride IA, float* c, DSP_Length N);
void DSP_dotpr(const float* A, DSP_Stride IA, const float* B, DSP_Stride IB, float* c, DSP_Length N);
// C (M values) = A (M rows of P values) x B (one column of P values); all strides must be 1.
void DSP_mmul(const float* A, DSP_Stride IA, const float* B, DSP_Stride IB, float* C, DSP_Stride IC, DSP_Length M,
              DSP_Length N, DSP_Length P);

// Complex vectors (strides ignored; both pointers step two floats per element)
void DSP_zvmul(const SplitComplexPair* A, DSP_Stride IA, const SplitComplexPair* B, DSP_Stride IB,
               const SplitComplexPair* C, DSP_Stride IC, DSP_Length N, int32_t conjugate);
void DSP_zvabs(const SplitComplexPair* A, DSP_Stride IA, float* C, DSP_Stride IC, DSP_Length N);
void DSP_zvmags(const SplitComplexPair* A, DSP_Stride IA, float* C, DSP_Stride IC, DSP_Length N);
void DSP_zvphas(const SplitComplexPair* A, DSP_Stride IA, float* C, DSP_Stride IC, DSP_Length N);
void DSP_ztoc(const SplitComplexPair* A, DSP_Stride IA, float* C, DSP_Stride IC, DSP_Length N);
// A holds N (magnitude, phase) pairs; C receives N (re, im) pairs. A and C may be the same array.
void DSP_rect(const float* A, DSP_Stride IA, float* C, DSP_Stride IC, DSP_Length N);

// Element-wise
void DSP_vvsinf(float* y, const float* x, const int32_t* n);
void DSP_vvexp2f(float* y, const float* x, const int32_t* n);
// Linear table look-up; positions must lie within [0, table length - 1).
void DSP_vlint(const float* A, const float* B, float* C, DSP_Length N);

// Channel layout and mixing
void deinterleave(const float* src, float* const* dst, int32_t numCh, int32_t numFrames);
void interleave(const float* const* src, float* dst, int32_t numCh, int32_t numFrames);
void monoToStereo(const float* src, float* dst, int64_t numFrames);
void monoToStereoInplace(float* buffer, int64_t numFrames);
void mixToMono(const float* src, float* dst, int32_t numCh, int64_t numFrames);
void monoMixInplace(float* buffer, int32_t numCh, int64_t numFrames);
void copyBlockToAllChannels(const float* block32, float* dst, int32_t numCh);
void fillLinearRamp(float start, float end, float* dst, int32_t numFrames, int32_t numCh);

// One channel of an interleaved buffer.
template <typename T>
void copyChannel(const T* src, int32_t numCh, T* dst, int32_t selCh, uint32_t numFrames);
extern template void copyChannel<int16_t>(const int16_t*, int32_t, int16_t*, int32_t, uint32_t);
extern template void copyChannel<float>(const float*, int32_t, float*, int32_t, uint32_t);
extern template void copyChannel<int32_t>(const int32_t*, int32_t, int32_t*, int32_t, uint32_t);

// Sample-format conversions
void convertFloatToInt16(const float* src, int16_t* dst, int64_t count);
void convertInt16ToFloat(const int16_t* src, float* dst, uint32_t count);
void convertFloatToInt32(const float* src, int32_t* dst, int32_t count);
void convertInt32ToFloat(const int32_t* src, float* dst, int32_t count);
void convertFloatToInt24(const float* src, uint8_t* dst, uint32_t count);
void convertInt24ToFloat(const uint8_t* src, float* dst, uint32_t count);
void convertFloatToUInt8(const float* src, uint8_t* dst, int32_t count);
void convertUInt8ToFloat(const uint8_t* src, float* dst, int32_t count);
void convertFloatToDouble(const float* src, double* dst, int32_t count);
void convertDoubleToFloat(const double* src, float* dst, int32_t count);

// Tests and utilities
bool hasNonFinite(const float* values, int64_t count);
bool hasNaN(const float* values, int64_t count);
bool isAllZero(const float* values, int64_t count);
// Smallest e with 2^e >= n; 0 for n <= 1.
uint32_t ceilLog2(uint64_t n);
// Position of the element nearest to x (binary search when the range is ascending).
const float* findNearestValue(const float* first, const float* last, float x);
// Whole stereo frames at the end of a 256-value block whose samples stay within the threshold.
int32_t countTrailingQuietFrames(const float* block256, float threshold);
// Seconds since the first call (steady clock).
double getElapsedSeconds();
// Window for overlap-add processing of length N and hop S whose overlapped squares sum to 1.
std::vector<float> createAnalysisSynthesisWindow(uint32_t N, uint32_t S);
