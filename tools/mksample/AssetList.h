// The sample game's asset list (sample/assets.tsv): one picture or sound a line, with the
// archive it belongs in, its name as the engine asks for it, a kind that says how it is
// drawn or synthesised, its size and a description of what it shows.
#pragma once

#include <string>
#include <vector>

namespace velmor::mksample {

struct Asset {
    std::string archive; // "script" or "sound" (or "system")
    std::string name;    // pictures without extension; sounds with folder and ".ogg"
    std::string kind;    // "background", "diff", "chr-body", "bgm", "se-loop", ...
    int width = 0;
    int height = 0;
    std::string description; // UTF-8
    int line = 0;
};

// Reads the list: tab-separated lines of six fields; blank lines and lines starting with
// "#" are skipped, as is a heading line whose first field is "ARCHIVE". Fails with the file
// and line for a line with too few fields, a size that is not a number in 0..4096, a name
// that would leave its folder ("..", an absolute path) or a name listed twice.
bool ReadAssetList(const std::string& path, std::vector<Asset>& assets, std::string& error);

} // namespace velmor::mksample
