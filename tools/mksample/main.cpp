// mksample: builds the sample game's archives (or its unpacked folders) from sample/.
#include "SampleBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kUsage =
    "usage: mksample [--folders | --preview] SAMPLEDIR OUTDIR\n"
    "Draws, synthesises and packs the sample game from SAMPLEDIR into \"system.saf\",\n"
    "\"script.saf\" and \"sound.saf\" in OUTDIR; with --folders into \"system.saf\",\n"
    "\"script/data\" and \"script/sound\"; with --preview every picture as a PNG file.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    bool folders = argc == 4 && std::strcmp(argv[1], "--folders") == 0;
    bool preview = argc == 4 && std::strcmp(argv[1], "--preview") == 0;
    if (argc != 3 + (folders || preview ? 1 : 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int first = folders || preview ? 2 : 1;
    velmor::mksample::SampleBuilder builder(argv[first]);
    std::string error;
    std::string out = argv[first + 1];
    bool ok = preview ? builder.WritePreviews(out, error)
                      : builder.Build(error) && (folders ? builder.WriteFolders(out, error)
                                                         : builder.WriteArchives(out, error));
    if (!ok) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
