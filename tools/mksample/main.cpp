// mksample: builds the sample game's archives (or its unpacked folders) from sample/.
#include "Icon.h"
#include "SampleBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The same text goes to standard output for --help and to standard error, with exit code 2, when
// the arguments do not fit either form.
const char* const kUsage =
    "usage: mksample [--folders | --preview] SAMPLEDIR OUTDIR\n"
    "       mksample --icons OUTDIR\n"
    "Draws, synthesises and packs the sample game from SAMPLEDIR into \"system.saf\",\n"
    "\"script.saf\" and \"sound.saf\" in OUTDIR; with --folders into \"system.saf\",\n"
    "\"script/data\" and \"script/sound\"; with --preview every picture as a PNG file.\n"
    "With --icons it draws the program's icon into OUTDIR: \"icon-48.png\", \"icon-128.png\",\n"
    "\"icon-256.png\" and \"icon.svg\".\n";

} // namespace

int main(int argc, char** argv) {
    // Help is recognised only as the sole argument; anywhere else it falls through to the
    // argument-count check below.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string error;
    if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) {
        if (!velmor::mksample::WriteIcons(argv[2], error)) {
            std::fprintf(stderr, "mksample: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // The mode flags count only as the first of exactly three arguments, so a flag with the wrong
    // count ends in the usage text.
    bool folders = argc == 4 && std::strcmp(argv[1], "--folders") == 0;
    bool preview = argc == 4 && std::strcmp(argv[1], "--preview") == 0;
    if (argc != 3 + (folders || preview ? 1 : 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int first = folders || preview ? 2 : 1;
    velmor::mksample::SampleBuilder builder(argv[first]);
    std::string out = argv[first + 1];
    // --preview writes its pictures without calling Build, while the other two modes need Build to
    // succeed first; the && skips all writing after a failed Build.
    bool ok = preview ? builder.WritePreviews(out, error)
                      : builder.Build(error) && (folders ? builder.WriteFolders(out, error)
                                                         : builder.WriteArchives(out, error));
    if (!ok) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
