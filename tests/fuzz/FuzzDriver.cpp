// main() for a fuzz target where clang's libFuzzer is not at hand (GCC builds,
// the CI machines). It takes the same command line as libFuzzer, so that the
// tests and scripts run either kind the same way:
//
//   target [-runs=N] [-max_total_time=S] [-seed=N] [-max_len=N] [-timeout=S]
//          [-dict=FILE] [-artifact_prefix=P] FILE|FOLDER...
//
// Every file named (or in a folder named) is run first, as it is; then, until
// N runs or S seconds are done, copies of them changed by a few simple
// mutations: bits flipped, bytes set, inserted and removed, runs repeated, the
// input cut short or joined to another, words of the dictionary put in. The
// mutations come from a generator seeded by -seed, so a run can be repeated.
// Nothing is learnt from coverage: this is a net for the plain faults, the
// libFuzzer build is the one that digs. Other libFuzzer options are ignored.
//
// An input that makes the sanitizers report, crashes the program or takes
// longer than the timeout is written to ARTIFACT_PREFIX + "crash-<n>" (or
// "timeout-<n>") before the program dies, and named on standard error.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define LV_HAVE_SANITIZER_INTERFACE 1
#endif
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Settings {
    long long runs = -1; // mutated runs; -1: until the time is up
    double maxTotalTime = 0; // seconds; 0: no limit
    std::uint64_t seed = 1;
    std::size_t maxLen = 4096;
    unsigned timeout = 0; // seconds per input; 0: none
    std::string artifactPrefix = "./";
    std::string dict;
    std::vector<std::string> inputs;
};

// The input being run, for the handlers that write it out when the program dies.
bool gRunning = false;
const std::uint8_t* gCurrent = nullptr;
std::size_t gCurrentSize = 0;
std::string gCrashPath;
std::string gTimeoutPath;

void writeCurrent(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::size_t done = 0;
    while (done < gCurrentSize) {
        const ssize_t n = ::write(fd, gCurrent + done, gCurrentSize - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    const char* before = "fuzz: the input is in ";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, before, std::strlen(before));
    ignored = ::write(STDERR_FILENO, path.c_str(), path.size());
    ignored = ::write(STDERR_FILENO, "\n", 1);
}

void onDeath()
{
    if (gRunning)
        writeCurrent(gCrashPath);
}

// Only async-signal-safe calls here: write the input, then die of the signal.
void onFatalSignal(int signal)
{
    onDeath();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void onTimeout(int)
{
    const char* text = "fuzz: an input ran longer than the timeout\n";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    writeCurrent(gTimeoutPath);
    ::_exit(70);
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

Settings parseArguments(int argc, char** argv)
{
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&](std::string_view name) { return std::string(arg.substr(name.size())); };
        if (startsWith(arg, "-runs="))
            s.runs = std::stoll(value("-runs="));
        else if (startsWith(arg, "-max_total_time="))
            s.maxTotalTime = std::stod(value("-max_total_time="));
        else if (startsWith(arg, "-seed="))
            s.seed = std::stoull(value("-seed="));
        else if (startsWith(arg, "-max_len="))
            s.maxLen = std::stoull(value("-max_len="));
        else if (startsWith(arg, "-timeout="))
            s.timeout = static_cast<unsigned>(std::stoul(value("-timeout=")));
        else if (startsWith(arg, "-artifact_prefix="))
            s.artifactPrefix = value("-artifact_prefix=");
        else if (startsWith(arg, "-dict="))
            s.dict = value("-dict=");
        else if (startsWith(arg, "-"))
            continue; // a libFuzzer option this driver has no use for
        else
            s.inputs.emplace_back(arg);
    }
    return s;
}

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file named, and every regular file in a folder named, in name order.
std::vector<Bytes> readInputs(const std::vector<std::string>& names)
{
    std::vector<std::filesystem::path> files;
    for (const std::string& name : names) {
        if (std::filesystem::is_directory(name)) {
            std::vector<std::filesystem::path> inFolder;
            for (const auto& entry : std::filesystem::directory_iterator(name))
                if (entry.is_regular_file())
                    inFolder.push_back(entry.path());
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else {
            files.emplace_back(name);
        }
    }
    std::vector<Bytes> inputs;
    for (const auto& file : files)
        inputs.push_back(readFile(file));
    return inputs;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A dictionary in libFuzzer's form: one word a line, `name="word"` or
// `"word"`, with \\, \" and \xNN escapes; # starts a comment.
std::vector<Bytes> readDictionary(const std::string& path)
{
    std::vector<Bytes> words;
    if (path.empty())
        return words;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        const auto open = line.find('"');
        const auto close = line.rfind('"');
        if (first == std::string::npos || line[first] == '#' || open == std::string::npos || close <= open)
            continue;
        Bytes word;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close) {
                const char next = line[++i];
                if (next == 'x' && i + 2 < close && hexDigit(line[i + 1]) >= 0 && hexDigit(line[i + 2]) >= 0) {
                    word.push_back(static_cast<std::uint8_t>(hexDigit(line[i + 1]) * 16 + hexDigit(line[i + 2])));
                    i += 2;
                } else {
                    word.push_back(static_cast<std::uint8_t>(next));
                }
            } else {
                word.push_back(static_cast<std::uint8_t>(line[i]));
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

class Mutator {
public:
    Mutator(std::uint64_t seed, std::size_t maxLen, std::vector<Bytes> dictionary)
        : random_(seed), maxLen_(maxLen), dictionary_(std::move(dictionary))
    {
    }

    Bytes mutate(const std::vector<Bytes>& corpus)
    {
        Bytes data = corpus[below(corpus.size())];
        const std::size_t count = 1 + below(4);
        for (std::size_t i = 0; i < count; ++i)
            mutateOnce(data, corpus);
        if (data.size() > maxLen_)
            data.resize(maxLen_);
        return data;
    }

private:
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_() % n); }

    std::uint8_t interestingByte()
    {
        static constexpr std::uint8_t kBytes[] = {0, 1, 0x7F, 0x80, 0xFF, '0', '9', ' ', '\n', '#', '-', '.', '=', '[',
            ']', '%', '+', ','};
        return kBytes[below(sizeof kBytes)];
    }

    void mutateOnce(Bytes& data, const std::vector<Bytes>& corpus)
    {
        const std::size_t at = below(data.size() + 1);
        switch (below(10)) {
        case 0: // flip a bit
            if (!data.empty())
                data[below(data.size())] ^= static_cast<std::uint8_t>(1u << below(8));
            break;
        case 1: // a random byte
            if (!data.empty())
                data[below(data.size())] = static_cast<std::uint8_t>(random_());
            break;
        case 2: // a byte parsers care about
            if (!data.empty())
                data[below(data.size())] = interestingByte();
            break;
        case 3: // insert a few bytes
            data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), 1 + below(4),
                static_cast<std::uint8_t>(random_()));
            break;
        case 4: // remove a run
            if (at < data.size())
                data.erase(data.begin() + static_cast<std::ptrdiff_t>(at),
                    data.begin() + static_cast<std::ptrdiff_t>(at + 1 + below(std::min<std::size_t>(16, data.size() - at))));
            break;
        case 5: // cut short
            data.resize(below(data.size() + 1));
            break;
        case 6: { // repeat a run
            if (at >= data.size())
                break;
            const std::size_t length = 1 + below(std::min<std::size_t>(64, data.size() - at));
            const Bytes run(data.begin() + static_cast<std::ptrdiff_t>(at),
                data.begin() + static_cast<std::ptrdiff_t>(at + length));
            data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
            break;
        }
        case 7: { // join to part of another input
            const Bytes& other = corpus[below(corpus.size())];
            const std::size_t from = below(other.size() + 1);
            data.resize(at);
            data.insert(data.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
            break;
        }
        case 8: // a word of the dictionary, put in or written over
            if (!dictionary_.empty()) {
                const Bytes& word = dictionary_[below(dictionary_.size())];
                if (random_() % 2 == 0 || at + word.size() > data.size())
                    data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), word.begin(), word.end());
                else
                    std::copy(word.begin(), word.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
            }
            break;
        default: { // a number of some width set to an edge value
            if (data.size() < 4)
                break;
            static constexpr std::uint32_t kEdges[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
                0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
            const std::uint32_t value = kEdges[below(std::size(kEdges))];
            const std::size_t width = std::size_t{1} << below(3); // 1, 2 or 4 bytes
            const std::size_t where = below(data.size() - width + 1);
            const bool bigEndian = random_() % 2 == 0;
            for (std::size_t i = 0; i < width; ++i) {
                const std::size_t shift = 8 * (bigEndian ? width - 1 - i : i);
                data[where + i] = static_cast<std::uint8_t>(value >> shift);
            }
            break;
        }
        }
    }

    std::mt19937_64 random_;
    std::size_t maxLen_;
    std::vector<Bytes> dictionary_;
};

// Each input in a block of its own size, so that the sanitizers see a read past its end.
void runOne(const Bytes& input)
{
    const std::size_t size = input.size();
    auto copy = std::make_unique<std::uint8_t[]>(size);
    std::copy(input.begin(), input.end(), copy.get());
    gCurrent = copy.get();
    gCurrentSize = size;
    gRunning = true;
    LLVMFuzzerTestOneInput(copy.get(), size);
    gRunning = false;
}

} // namespace

int main(int argc, char** argv)
{
    const Settings settings = parseArguments(argc, argv);
    const std::string tag = std::to_string(::getpid());
    gCrashPath = settings.artifactPrefix + "crash-" + tag;
    gTimeoutPath = settings.artifactPrefix + "timeout-" + tag;
#ifdef LV_HAVE_SANITIZER_INTERFACE
    __sanitizer_set_death_callback(onDeath);
#endif
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, onFatalSignal);
    if (settings.timeout > 0)
        std::signal(SIGALRM, onTimeout);

    std::vector<Bytes> corpus = readInputs(settings.inputs);
    if (corpus.empty())
        corpus.emplace_back(); // from nothing, as libFuzzer starts
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

    for (const Bytes& input : corpus) {
        ::alarm(settings.timeout);
        runOne(input);
    }
    Mutator mutator(settings.seed, settings.maxLen, readDictionary(settings.dict));
    // With neither bound given only the inputs named run, as libFuzzer runs
    // the files it is given: that is how a crash found is tried again.
    const bool bounded = settings.runs >= 0 || settings.maxTotalTime > 0;
    long long runs = 0;
    while (bounded && (settings.runs < 0 || runs < settings.runs)
        && (settings.maxTotalTime <= 0 || elapsed() < settings.maxTotalTime)) {
        const Bytes input = mutator.mutate(corpus);
        ::alarm(settings.timeout);
        runOne(input);
        ++runs;
    }
    ::alarm(0);
    std::fprintf(stderr, "fuzz: %zu inputs and %lld mutations of them in %.1f s, seed %llu, no fault\n", corpus.size(),
        runs, elapsed(), static_cast<unsigned long long>(settings.seed));
    return 0;
}
