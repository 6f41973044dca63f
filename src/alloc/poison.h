// Marking of free memory for AddressSanitizer.  In the sanitizer build the
// allocator poisons every byte it holds free (quick-list blocks, the unused
// tail, misc-store ranges, free huge blocks, the slack behind a block's
// requested size) and unpoisons exactly what it hands out; elsewhere these
// are empty inline functions.
#ifndef KORVO_ALLOC_POISON_H
#define KORVO_ALLOC_POISON_H

#include <cstddef>

#ifdef KORVO_SANITIZE
#include <sanitizer/asan_interface.h>
#endif

namespace korvo::alloc {

inline void poison(const void *p, size_t n) {
#ifdef KORVO_SANITIZE
    if (p && n) ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p, (void)n;
#endif
}

inline void unpoison(const void *p, size_t n) {
#ifdef KORVO_SANITIZE
    if (p && n) ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p, (void)n;
#endif
}

// A block of `block` bytes handed out for a request of `used` bytes: the
// requested bytes become usable, the slack behind them stays poisoned.
inline void hand_out(void *p, size_t used, size_t block) {
    unpoison(p, used);
    poison(static_cast<char *>(p) + used, block - used);
}

}  // namespace korvo::alloc

#endif
