// Writes the phone window's ring tone: a 16-bit PCM mono WAV of about two seconds, two short bursts of a
// two-tone ring with soft edges, then quiet until the next ring. Run by the build; needs nothing but the
// standard library.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int SampleRate = 22050;
constexpr double Length = 2.0; // seconds: one ring, as often as the window repeats it
constexpr double Bursts[][2] = {{0.0, 0.4}, {0.6, 1.0}}; // start and end of each burst, in seconds
constexpr double Low = 440.0, High = 480.0; // Hz, sounded together
constexpr double Fade = 0.015; // seconds of fade at each edge, so no burst clicks
constexpr double Level = 0.30; // of full scale, for each of the two tones

void put16(std::string& out, std::uint16_t v)
{
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}

std::vector<std::int16_t> samples()
{
    const int count = int(Length * SampleRate);
    std::vector<std::int16_t> pcm(std::size_t(count), 0);
    for (const auto& burst : Bursts) {
        const int first = int(burst[0] * SampleRate);
        const int last = int(burst[1] * SampleRate);
        for (int i = first; i < last && i < count; ++i) {
            const double t = double(i - first) / SampleRate;
            const double left = double(last - i) / SampleRate;
            // A raised-cosine edge: the wave starts and ends at zero and its slope does too.
            const double edge = std::min({1.0, t / Fade, left / Fade});
            const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * edge);
            const double wave = std::sin(2 * std::numbers::pi * Low * t) + std::sin(2 * std::numbers::pi * High * t);
            pcm[std::size_t(i)] = std::int16_t(std::lround(32767.0 * Level * gain * wave));
        }
    }
    return pcm;
}

std::string wav(const std::vector<std::int16_t>& pcm)
{
    const std::uint32_t dataBytes = std::uint32_t(pcm.size() * 2);
    std::string out;
    out += "RIFF";
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, SampleRate);
    put32(out, SampleRate * 2); // bytes per second
    put16(out, 2); // bytes per frame
    put16(out, 16); // bits per sample
    out += "data";
    put32(out, dataBytes);
    for (std::int16_t s : pcm)
        put16(out, std::uint16_t(s));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <ringing.wav>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path target(argv[1]);
    std::error_code error;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    // Written beside and renamed, so an interrupted build never leaves half a file that looks current.
    std::filesystem::path partial = target;
    partial += ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        const std::string bytes = wav(samples());
        file.write(bytes.data(), std::streamsize(bytes.size()));
        if (!file.good()) {
            std::fprintf(stderr, "%s cannot be written\n", partial.c_str());
            return 1;
        }
    }
    std::filesystem::rename(partial, target, error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", target.c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
