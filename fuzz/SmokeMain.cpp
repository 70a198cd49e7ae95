// Runs a harness without the fuzzer, once on each of a few fixed inputs and on every file named on
// the command line: what the test build does with each harness, so that one that no longer builds
// or starts is seen in the test run.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run(const std::string& bytes) {
    // A non-null pointer even for no bytes, as libFuzzer passes.
    static const std::uint8_t none = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &none : reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> fixed = {std::string(), std::string(1, '\0'), std::string(64, 'A'),
                                            std::string(300, '\xff')};
    for (const std::string& bytes : fixed) run(bytes);
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
            return 1;
        }
        run(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    }
    std::printf("%zu inputs, no finding\n", fixed.size() + static_cast<std::size_t>(argc - 1));
    return 0;
}
