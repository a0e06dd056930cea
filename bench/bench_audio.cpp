// Two costs of sound: mixing 32 voices at 48 kHz as a share of one core (the audio thread's
// budget), and decoding a three-minute MP3 against `ffmpeg -f null` on the same file in the
// same run (music streams are decoded while they play).
//
// Prints figures only; the goals (mixing under 5% of a core, decoding ratio >= 1.0) are
// reported, never enforced.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/FileUtil.h"
#include "engine/media/AudioDecoder.h"
#include "engine/media/Mixer.h"

// Measures mixing first and decoding second, both in this process and both through Best, which
// keeps the shortest of several runs. Spawn starts ffmpeg, once to make the test file and then as
// the timed baseline. When ffmpeg cannot make the file, the decoding part ends with a message and
// the mixing figure still stands. Results go to standard output and the exit code stays 0.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;
constexpr int kVoices = 32;
constexpr double kMixedSeconds = 20;
constexpr int kRuns = 3;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The shortest run is the one least disturbed by other processes. The first run that returns false
// ends the series with -1, which no measured time can be.
double Best(const std::function<bool()>& run) {
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        auto start = Clock::now();
        if (!run()) return -1;
        best = std::min(best, Seconds(start));
    }
    return best;
}

// Takes the arguments by value because argv needs writable pointers into strings that live until
// the child has started. args[0] is looked up on PATH. Gives the child's exit code, or -1 when it
// could not start or was ended by a signal.
int Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's output is discarded so that it does not mix with the printed figures.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// One second of a 44.1 kHz tone, looped by every voice at its own pitch, so the mixer
// resamples each one as a game's sound effects would be.
void Mixing() {
    auto pcm = std::make_shared<engine::PcmBuffer>();
    pcm->rate = 44100;
    for (int i = 0; i < pcm->rate; ++i) {
        float v = 0.2f * static_cast<float>(std::sin(2 * M_PI * 440 * i / pcm->rate));
        // Each frame is stored as left and right, so one second holds 44100 frames in 88200
        // floats.
        pcm->samples.insert(pcm->samples.end(), {v, v});
    }
    engine::Mixer mixer(kRate);
    std::vector<std::shared_ptr<engine::Voice>> voices;
    for (int i = 0; i < kVoices; ++i) {
        auto voice = std::make_shared<engine::Voice>(pcm);
        // The tone lasts a second and a run about twenty, so without looping the voices would fall
        // silent and the mixer would have less to do.
        voice->loop = true;
        // Pitches run from 0.8 for voice 0 through 1.0 for voice 16 to 1.1875 for voice 31. Even
        // at 1.0 the 44.1 kHz source has to be resampled to 48 kHz.
        voice->pitch = 0.8f + 0.4f * static_cast<float>(i) / kVoices;
        // With each voice at 1/32, the 32 tones of peak 0.2 sum to 0.2 at most, well inside the
        // range of -1 to 1.
        voice->volume = 1.0f / kVoices;
        mixer.Add(voice);
        voices.push_back(voice);
    }
    constexpr int kBlock = 1024;
    std::vector<float> block(kBlock * 2);
    // Cut to whole blocks: 20 * 48000 / 1024 is 937.5, so 937 blocks are mixed.
    auto blocks = static_cast<int>(kMixedSeconds * kRate / kBlock);
    double took = Best([&] {
        for (int b = 0; b < blocks; ++b) mixer.Mix(block.data(), kBlock);
        return true;
    });
    // Divides by the sound really mixed, 937 * 1024 / 48000 or about 19.99 s, not by the nominal
    // 20. A run of 0.4 s gives about 0.02: 20 ms per second of sound, 2% of a core.
    double share = took / (static_cast<double>(blocks) * kBlock / kRate);
    std::printf("mixing %d voices at %d Hz: %.2f ms per second of sound, %.2f%% of a core "
                "(goal < 5%%: %s)\n",
                kVoices, kRate, share * 1000, share * 100, share < 0.05 ? "met" : "not met");
}

void Decoding() {
    std::string dir = (std::filesystem::temp_directory_path() / "gh-audiobench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) return std::perror("mkdtemp");
    std::string mp3 = dir + "/music.mp3";
    // The file is made afresh for each run of the bench: 180 seconds of two different channels,
    // encoded at 192 kbit/s.
    int made = Spawn({"ffmpeg", "-y", "-f", "lavfi", "-i",
                      "aevalsrc=0.3*sin(2*PI*220*t)+0.2*sin(2*PI*331*t)|0.3*sin(2*PI*277*t):s=44100:d=180",
                      "-c:a", "libmp3lame", "-b:a", "192k", mp3});
    if (made != 0) {
        std::printf("decoding: ffmpeg is unavailable, no baseline\n");
        std::filesystem::remove_all(dir);
        return;
    }
    // Read into memory once, before the clock starts; each run then opens a new decoder on the
    // same shared bytes.
    auto payload = std::make_shared<const std::vector<uint8_t>>(engine::file::ReadAll(mp3));
    int64_t frames = 0;
    double ours = Best([&] {
        engine::AudioDecoder decoder(payload, mp3);
        std::vector<float> out;
        // Reset in each run, so the printed count is that of one decoding and not the sum of them
        // all.
        frames = 0;
        // Read gives 0 at the end, which stops the loop. Clearing out after each block keeps its
        // memory for the next one.
        for (size_t n; (n = decoder.Read(out, 4096)) > 0; out.clear())
            frames += static_cast<int64_t>(n);
        return true;
    });
    // The time covers the whole child process, its start and its reading of the file included. One
    // thread is asked for, and -nostdin keeps ffmpeg away from the terminal.
    double theirs = Best([&] {
        return Spawn({"ffmpeg", "-nostdin", "-threads", "1", "-i", mp3, "-f", "null", "-"}) == 0;
    });
    std::filesystem::remove_all(dir);
    std::printf("decoding a 3-minute MP3 (%lld frames): ours %.3f s, ffmpeg -f null %.3f s\n",
                static_cast<long long>(frames), ours, theirs);
    // The baseline is on top, so larger is better: 1.5 s for ffmpeg against 1.0 s here gives 1.5
    // and meets the goal.
    double ratio = theirs / ours;
    std::printf("ratio ffmpeg/ours %.3f (goal >= 1.0: %s)\n", ratio, ratio >= 1.0 ? "met" : "not met");
}

}  // namespace

int main() {
    Mixing();
    Decoding();
    return 0;
}
