// The soak's random numbers: a generator of our own (the same numbers with every standard
// library), seeded per worker and operation, so that a seed gives every worker the same
// operations again and a worker started again at an operation goes on as it would have.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace soak {

class Dice {
public:
    explicit Dice(uint64_t seed) : m_state(seed) {}
    // The dice of one operation of one worker.
    static Dice ForOp(uint64_t seed, int worker, int op) {
        Dice mix(seed ^ (static_cast<uint64_t>(worker) << 48) ^ (static_cast<uint64_t>(op) * 0x9e3779b97f4a7c15ull));
        return Dice(mix.Next());
    }
    uint64_t Next() {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1 (0 when n is not positive).
    int Pick(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint64_t>(n)) : 0; }
    // True percent times in a hundred.
    bool Chance(int percent) { return Pick(100) < percent; }
    template <size_t N>
    const char* OneOf(const char* const (&items)[N]) {
        return items[Pick(static_cast<int>(N))];
    }
    template <class T>
    const T& OneOf(const std::vector<T>& items) {
        return items[static_cast<size_t>(Pick(static_cast<int>(items.size())))];
    }
    // The index of a weight drawn by the weights.
    int Weighted(const std::vector<int>& weights) {
        int total = 0;
        for (int w : weights) total += w;
        int at = Pick(total);
        for (size_t i = 0; i < weights.size(); ++i) {
            if (at < weights[i]) return static_cast<int>(i);
            at -= weights[i];
        }
        return 0;
    }

private:
    uint64_t m_state;
};

}  // namespace soak
