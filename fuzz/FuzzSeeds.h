#pragma once
// The password of the seed password albums: fuzz_make_seeds makes them with it, and the album
// fuzzer opens them with it.

inline constexpr const char* kFuzzPassword = "fuzz";
