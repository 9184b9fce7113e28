// The main of the fuzz targets in the test build: runs LLVMFuzzerTestOneInput once on the
// empty input and on every file of the folders and files named on the command line, as
// libFuzzer does with a corpus, without fuzzing. A crash, a sanitizer report or a trap ends
// the program with the input's name printed before it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional in a target, as in libFuzzer.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// The seed files in a stable order, so that a failure names the same input every time.
bool CollectInputs(const char* arg, std::vector<fs::path>& inputs) {
    std::error_code error;
    if (fs::is_regular_file(arg, error)) {
        inputs.emplace_back(arg);
        return true;
    }
    if (!fs::is_directory(arg, error)) {
        std::fprintf(stdout, "seed runner: %s is neither a file nor a folder\n", arg);
        return false;
    }
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(arg, error)) {
        if (entry.is_regular_file()) {
            found.push_back(entry.path());
        }
    }
    if (error) {
        std::fprintf(stdout, "seed runner: cannot read the folder %s\n", arg);
        return false;
    }
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

bool ReadFile(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Passes a heap copy of exactly the input's size, never a null pointer, as libFuzzer does,
// so that the sanitizers catch a read past the end even of the empty input.
void RunOne(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    LLVMFuzzerTestOneInput(copy.get(), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stdout, "usage: %s SEED_FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!CollectInputs(argv[i], inputs)) {
            return 2;
        }
    }
    // Some targets quieten standard error here; the runner writes to standard output.
    if (LLVMFuzzerInitialize) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    std::fprintf(stdout, "seed runner: the empty input\n");
    std::fflush(stdout);
    std::vector<uint8_t> bytes;
    RunOne(bytes);
    for (const fs::path& path : inputs) {
        if (!ReadFile(path, bytes)) {
            std::fprintf(stdout, "seed runner: cannot read %s\n", path.c_str());
            return 2;
        }
        std::fprintf(stdout, "seed runner: %s (%zu bytes)\n", path.c_str(), bytes.size());
        std::fflush(stdout);
        RunOne(bytes);
    }
    std::fprintf(stdout, "seed runner: %zu inputs passed\n", inputs.size() + 1);
    return 0;
}
