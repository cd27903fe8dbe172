#pragma once
// A small deterministic random source for the test-data generator. The same
// seed gives the same sequence on every platform and compiler (the standard
// library's distributions do not promise that), so a plant is reproducible
// from its seed alone.

#include <cstdint>
#include <vector>

class TPlantRandom {
  public:
    explicit TPlantRandom(uint64_t seed) : state_(seed) {}

    // Next 64 random bits (splitmix64).
    uint64_t NextBits() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(NextBits() >> 11) * (1.0 / 9007199254740992.0); }

    // Uniform whole number in [low, high]; low <= high.
    int Between(int low, int high) {
        const uint64_t span = static_cast<uint64_t>(high - low) + 1;
        return low + static_cast<int>((NextBits() >> 32) * span >> 32);
    }

    // True with the given probability.
    bool Chance(double probability) { return Unit() < probability; }

    // One entry of a non-empty list, uniformly.
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(Between(0, static_cast<int>(items.size()) - 1))];
    }

    // An index in [0, count) skewed towards 0: popular items come first.
    int Skewed(int count) {
        const double u = Unit();
        return static_cast<int>(u * u * count);
    }

    // Fisher-Yates shuffle.
    template <typename T>
    void Shuffle(std::vector<T>& items) {
        for (size_t i = items.size(); i > 1; --i) {
            const size_t j = static_cast<size_t>(Between(0, static_cast<int>(i) - 1));
            std::swap(items[i - 1], items[j]);
        }
    }

  private:
    uint64_t state_;
};
