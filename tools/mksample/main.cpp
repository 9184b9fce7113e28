// mksample: builds the sample game's archives (or its unpacked folders) from sample/.
#include "SampleBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kUsage = "usage: mksample [--folders] SAMPLEDIR OUTDIR\n"
                           "Draws, synthesises and packs the sample game from SAMPLEDIR into\n"
                           "\"system.saf\", \"script.saf\" and \"sound.saf\" in OUTDIR, or with\n"
                           "--folders into \"system.saf\", \"script/data\" and \"script/sound\".\n";

} // namespace

int main(int argc, char** argv) {
    bool folders = argc == 4 && std::strcmp(argv[1], "--folders") == 0;
    if (argc != 3 + (folders ? 1 : 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    velmor::mksample::SampleBuilder builder(argv[folders ? 2 : 1]);
    std::string error;
    std::string out = argv[folders ? 3 : 2];
    bool ok = builder.Build(error) &&
              (folders ? builder.WriteFolders(out, error) : builder.WriteArchives(out, error));
    if (!ok) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
