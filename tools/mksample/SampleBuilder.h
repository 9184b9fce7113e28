// Builds the sample game from sample/: the scripts and config.xml converted to Shift-JIS,
// every picture drawn and every sound synthesised, gathered into the three trees of
// "system.saf", "script.saf" and "sound.saf", then written as archives or as folders.
#pragma once

#include "SampleConfig.h"
#include "archive/SafWriter.h"

#include <filesystem>
#include <string>

namespace velmor::mksample {

class SampleBuilder {
public:
    explicit SampleBuilder(std::filesystem::path sampleDir) : m_sampleDir(std::move(sampleDir)) {}

    // Reads, draws and synthesises everything; fails with a message naming the file.
    bool Build(std::string& error);
    // Draws the pictures only and writes each as a PNG file into outDir, for reviewing the
    // artwork without an archive tool.
    bool WritePreviews(const std::filesystem::path& outDir, std::string& error);
    // "system.saf" (newer layout, zlib), "script.saf" (newer layout, LZSS, scrambled) and
    // "sound.saf" (older layout, stored) in outDir.
    bool WriteArchives(const std::filesystem::path& outDir, std::string& error) const;
    // "system.saf" plus the unpacked folders "script/data" and "script/sound" in outDir.
    bool WriteFolders(const std::filesystem::path& outDir, std::string& error) const;

private:
    bool AddScripts(std::string& error);
    bool AddPictures(std::string& error, bool preview = false);
    // Music, voices and effects into the sound tree; the interface waves into `waves`.
    bool AddSounds(SafNode& waves, std::string& error);

    std::filesystem::path m_sampleDir;
    SampleConfig m_config;
    SafNode m_system{"", true, {}, {}};
    SafNode m_script{"", true, {}, {}};
    SafNode m_sound{"", true, {}, {}};
};

// Converts UTF-8 text to CP932; fails naming the file, the line and the character that
// Shift-JIS cannot hold. A leading byte order mark is dropped.
bool ConvertToCp932(std::string_view utf8, const std::string& fileName, std::string& out,
                    std::string& error);

// Adds a file at a "/"-separated path of the tree, making the folders on the way.
void AddToTree(SafNode& root, const std::string& path, std::vector<uint8_t> data);

} // namespace velmor::mksample
