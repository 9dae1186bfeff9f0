#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

// Flushes denormal floats to zero (and treats denormal inputs as zero) while it lives, so that decaying
// filter and envelope states do not fall onto the processor's slow path. Restores the previous mode.
class DenormalGuard
{
public:
    DenormalGuard() noexcept
    {
#if defined(__x86_64__) || defined(_M_X64)
        saved = _mm_getcsr();
        _mm_setcsr (saved | kFtzDaz);
#elif defined(__aarch64__)
        uint64_t fpcr;
        __asm__ __volatile__ ("mrs %0, fpcr" : "=r"(fpcr));
        saved = fpcr;
        fpcr |= kFz;
        __asm__ __volatile__ ("msr fpcr, %0" : : "r"(fpcr));
#endif
    }

    ~DenormalGuard()
    {
#if defined(__x86_64__) || defined(_M_X64)
        _mm_setcsr (static_cast<unsigned int> (saved));
#elif defined(__aarch64__)
        __asm__ __volatile__ ("msr fpcr, %0" : : "r"(saved));
#endif
    }

    DenormalGuard (const DenormalGuard&) = delete;
    DenormalGuard& operator= (const DenormalGuard&) = delete;

private:
#if defined(__x86_64__) || defined(_M_X64)
    static constexpr unsigned int kFtzDaz = 0x8040; // MXCSR bits FTZ (15) and DAZ (6)
#elif defined(__aarch64__)
    static constexpr uint64_t kFz = uint64_t (1) << 24; // FPCR.FZ
#endif
    [[maybe_unused]] uint64_t saved = 0;
};
