#pragma once

#include <memory>
#include <random>

// The random source, behind an interface so that tests can fix it.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [min, max], both ends included.
    virtual float Range(float min, float max) = 0;
};

class Random {
public:
    static float Range(float min, float max) { return Source().Range(min, max); }
    // Installs a source (null: back to the default generator).
    static void Set(std::unique_ptr<RandomSource> source) { Current() = source ? std::move(source) : Default(); }
    // The default generator, started from a fixed seed (repeatable runs).
    static void Seed(unsigned seed) { Current() = std::make_unique<Generator>(seed); }

private:
    class Generator : public RandomSource {
    public:
        Generator() : engine(std::random_device{}()) {}
        explicit Generator(unsigned seed) : engine(seed) {}
        float Range(float min, float max) override {
            // nextafter makes the upper end reachable.
            return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.0f))(engine);
        }

    private:
        std::mt19937 engine;
    };
    static std::unique_ptr<RandomSource> Default() { return std::make_unique<Generator>(); }
    static std::unique_ptr<RandomSource>& Current() {
        static std::unique_ptr<RandomSource> source = Default();
        return source;
    }
    static RandomSource& Source() { return *Current(); }
};
