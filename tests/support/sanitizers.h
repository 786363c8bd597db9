// Which sanitizers this translation unit is built with (GCC and clang spell it differently).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define BALLPIT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BALLPIT_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef BALLPIT_ADDRESS_SANITIZER
#define BALLPIT_ADDRESS_SANITIZER 0
#endif

// Set when a sanitizer brings its own malloc, so that allocations cannot be counted by
// wrapping glibc's.
#if BALLPIT_ADDRESS_SANITIZER || defined(__SANITIZE_THREAD__)
#define BALLPIT_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define BALLPIT_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifndef BALLPIT_SANITIZER_ALLOCATOR
#define BALLPIT_SANITIZER_ALLOCATOR 0
#endif
