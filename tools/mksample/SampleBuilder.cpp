/*
 * Assembles the sample game's three archive trees and writes them out. Build runs AddScripts
 * first, because it fills m_config, which AddPictures reads. Then AddPictures runs on the calling
 * thread while AddSounds runs on a second one. The two threads write separate trees: pictures go
 * to m_system and m_script, sounds to m_sound, and the interface waves go to a local tree that is
 * moved into m_system only after the join. WriteArchives and WriteFolders then pack the trees with
 * SafWriter or store their files loose, each file landing through a ".part" name and a rename.
 */
#include "SampleBuilder.h"

#include "AssetList.h"
#include "AssetPainter.h"
#include "PictureSet.h"
#include "SoundMaker.h"
#include "lib/Text.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace velmor::mksample {

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, so line endings and any byte order mark reach the caller
// unchanged.
bool ReadFile(const fs::path& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The data goes to "<path>.part" first and is renamed onto path only after the stream flushed
// without error, so a failed write leaves no truncated file under the final name.
bool WriteFile(const fs::path& path, const std::vector<uint8_t>& data, std::string& error) {
    std::error_code ec;
    // The error code is not checked here; a parent that cannot be made shows up as the open
    // failing, which the flush check reports.
    fs::create_directories(path.parent_path(), ec);
    fs::path temp = path;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
        // Errors stick in the stream state, so this one check covers a failed open, write or
        // flush.
        if (!out.flush()) {
            error = path.string() + ": cannot be written";
            return false;
        }
    }
    // std::filesystem::rename replaces an existing file of that name, so a rebuild overwrites the
    // previous output.
    fs::rename(temp, path, ec);
    if (ec) {
        error = path.string() + ": cannot be written (" + ec.message() + ")";
        return false;
    }
    return true;
}

// Formats the code point found at index `at` as "U+" and at least four uppercase hex digits, so
// 0xE9 gives "U+00E9"; sixteen bytes hold any 32-bit value.
std::string CodePointName(std::u16string_view text, size_t at) {
    char32_t c = NextCodePoint(text, at);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// On failure the archive's name is put in front of SafWriter's message, so the caller knows which
// of the three failed.
bool BuildArchive(const SafNode& root, const SafPackOptions& options, std::vector<uint8_t>& out,
                  const std::string& name, std::string& error) {
    if (!SafWriter(options).Build(root, out, error)) {
        error = name + ": " + error;
        return false;
    }
    return true;
}

// Mirrors a tree onto disk under dir and stops at the first failing file. Folders are created only
// by WriteFile for the files inside them, so a folder node without files leaves nothing on disk.
bool WriteTree(const SafNode& node, const fs::path& dir, std::string& error) {
    for (const SafNode& child : node.children) {
        fs::path path = dir / fs::u8path(child.name);
        if (child.isDir ? !WriteTree(child, path, error) : !WriteFile(path, child.data, error)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Converts one '\n'-terminated line at a time, so a failure can name its line; each piece keeps
// its '\n' and any '\r', so line endings pass through unchanged.
bool ConvertToCp932(std::string_view utf8, const std::string& fileName, std::string& out,
                    std::string& error) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") {
        utf8.remove_prefix(3);
    }
    out.clear();
    int line = 1;
    while (!utf8.empty()) {
        size_t end = utf8.find('\n');
        // Without a further newline end is npos, and substr(0, npos) takes the rest, so a last
        // line without '\n' is still converted.
        std::string_view piece = utf8.substr(0, end == std::string_view::npos ? end : end + 1);
        std::u16string wide = Utf8ToUtf16(piece);
        std::optional<std::string> bytes = Utf16ToCp932(wide);
        // The line failed as a whole, so its units are retried one by one. A unit that fails alone
        // is retried together with the next, so a surrogate pair can pass as one character. The
        // first unit that fails both ways is named.
        if (!bytes) {
            for (size_t i = 0; i < wide.size(); ++i) {
                if (!Utf16ToCp932(wide.substr(i, 1)) &&
                    !(i + 1 < wide.size() && Utf16ToCp932(wide.substr(i, 2)))) {
                    error = fileName + "(" + std::to_string(line) + "): the character " +
                            CodePointName(wide, i) + " cannot be written in Shift-JIS";
                    return false;
                }
            }
            // Every unit converts on its own, yet the line does not, so no single character can be
            // named.
            error = fileName + "(" + std::to_string(line) + "): cannot be written in Shift-JIS";
            return false;
        }
        out += *bytes;
        utf8.remove_prefix(piece.size());
        ++line;
    }
    return true;
}

// Finds or makes each folder of path and appends the file to the last one: "voice/V_TEST.ogg" gets
// a folder "voice" under root, holding the file "V_TEST.ogg". Names compare exactly, case
// included. No check is made for an existing file, so adding a path twice gives two entries.
void AddToTree(SafNode& root, const std::string& path, std::vector<uint8_t> data) {
    SafNode* dir = &root;
    size_t start = 0;
    // Each pass takes the part up to the next '/' and moves start past it; what follows the last
    // slash is the file name.
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
        std::string part = path.substr(start, slash - start);
        SafNode* next = nullptr;
        for (SafNode& child : dir->children) {
            if (child.isDir && child.name == part) {
                next = &child;
            }
        }
        if (next == nullptr) {
            dir->children.push_back({part, true, {}, {}});
            next = &dir->children.back();
        }
        dir = next;
    }
    dir->children.push_back({path.substr(start), false, std::move(data), {}});
}

// Pictures and sounds do not depend on each other, so they are made side by side; each
// is deterministic on its own, so the result does not depend on which finishes first.
bool SampleBuilder::Build(std::string& error) {
    // Scripts come first because they fill m_config, both its labels and config.xml, and
    // AddPictures needs it.
    if (!AddScripts(error)) {
        return false;
    }
    // Interface waves are collected here, not in m_system, because AddPictures writes m_system on
    // this thread at the same time.
    SafNode waves{"", true, {}, {}};
    // The sound thread gets its own message string, since AddPictures writes error concurrently.
    std::string soundError;
    bool soundsMade = false;
    std::thread sounds([&] { soundsMade = AddSounds(waves, soundError); });
    bool picturesMade = AddPictures(error);
    // The join must come before soundsMade, soundError or waves are read, and before sounds leaves
    // scope, where a joinable std::thread ends the program.
    sounds.join();
    for (SafNode& wave : waves.children) {
        m_system.children.push_back(std::move(wave));
    }
    // When both fail, the picture error is kept.
    if (picturesMade && !soundsMade) {
        error = soundError;
    }
    return picturesMade && soundsMade;
}

// Every file of sample/script and sample/config.xml lands at the script archive's root;
// text files are converted to Shift-JIS on the way.
bool SampleBuilder::AddScripts(std::string& error) {
    std::vector<fs::path> files;
    std::error_code ec;
    // With an error code the iterator ends instead of throwing; the code is checked after the
    // loop.
    for (const auto& entry : fs::directory_iterator(m_sampleDir / "script", ec)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // Sorting makes the script order, and so the archive, independent of the order in which the
    // directory lists its entries.
    std::sort(files.begin(), files.end());
    if (ec) {
        error = (m_sampleDir / "script").string() + ": cannot be read";
        return false;
    }
    // config.xml comes last, after every script has added its labels to m_config; ReadSampleConfig
    // does not clear labelPictures.
    files.push_back(m_sampleDir / "config.xml");
    for (const fs::path& file : files) {
        std::string text, converted;
        if (!ReadFile(file, text, error) ||
            !ConvertToCp932(text, file.filename().string(), converted, error)) {
            return false;
        }
        if (file.filename() == "config.xml") {
            // config.xml is parsed from the converted Shift-JIS bytes, while scripts are scanned
            // in their UTF-8 text.
            if (!ReadSampleConfig(converted, m_config, error)) {
                return false;
            }
        } else {
            FindLabelPictures(text, m_config);
        }
        // Each file sits at the archive root under its own name, stored as CP932 bytes.
        AddToTree(m_script, file.filename().string(), {converted.begin(), converted.end()});
    }
    return true;
}

// With preview set, every picture becomes a PNG in m_script, whatever its format and archive.
bool SampleBuilder::AddPictures(std::string& error, bool preview) {
    std::vector<Asset> assets;
    if (!ReadAssetList((m_sampleDir / "assets.tsv").string(), assets, error)) {
        return false;
    }
    PictureSet pictures;
    if (!PaintAllPictures(assets, m_config, pictures, error)) {
        return false;
    }
    for (const auto& [name, picture] : pictures) {
        PictureFormat format = preview ? PictureFormat::Png : picture.format;
        std::vector<uint8_t> bytes = EncodePicture(picture.canvas, format, error);
        // An empty result is the encoder's sign of failure; its message gets the picture's name in
        // front.
        if (bytes.empty()) {
            error = name + ": " + error;
            return false;
        }
        // Only archive "system" outside preview goes to m_system; "script" and any other value go
        // to m_script.
        SafNode& root = picture.archive == "system" && !preview ? m_system : m_script;
        AddToTree(root, name + ExtensionOf(format), std::move(bytes));
    }
    return true;
}

bool SampleBuilder::AddSounds(SafNode& waves, std::string& error) {
    std::vector<Asset> assets;
    if (!ReadAssetList((m_sampleDir / "assets.tsv").string(), assets, error)) {
        return false;
    }
    // Any std::exception thrown while making the waves or sounds becomes an error naming
    // assets.tsv.
    try {
        for (const char* wave : {"SUBMIT.WAV", "CANCEL.WAV"}) {
            AddToTree(waves, wave, MakeSystemWave(wave));
        }
        std::vector<SoundRequest> sounds;
        for (const Asset& a : assets) {
            if (a.archive == "sound") {
                sounds.push_back({a.name, a.kind, a.description});
            }
        }
        // The sound settings dialog tests with these two, whatever the story uses.
        const SoundRequest fixed[] = {
            {"voice/V_TEST.ogg", "voice", "Voice test of the settings: 「ボイスのテストです。」"},
            {"se/INS02.ogg", "se", "Effect test of the settings: a short soft chime, about 1 s."}};
        for (const SoundRequest& f : fixed) {
            auto listed = [&](const SoundRequest& r) {
                return EqualsIgnoreAsciiCase(r.name, f.name);
            };
            // A fixed sound is added only when no listed row has its name, compared ignoring ASCII
            // case, so a row in assets.tsv overrides it and no second file of that name appears.
            if (std::none_of(sounds.begin(), sounds.end(), listed)) {
                sounds.push_back(f);
            }
        }
        for (const SoundRequest& r : sounds) {
            AddToTree(m_sound, r.name, MakeSound(r));
        }
    } catch (const std::exception& e) {
        error = "assets.tsv: " + std::string(e.what());
        return false;
    }
    return true;
}

// m_script is emptied so it holds only what this call adds. Scripts are added again because
// AddPictures needs m_config, so the converted scripts and config.xml are written along with the
// PNG files.
bool SampleBuilder::WritePreviews(const fs::path& outDir, std::string& error) {
    m_script = {"", true, {}, {}};
    return AddScripts(error) && AddPictures(error, true) && WriteTree(m_script, outDir, error);
}

bool SampleBuilder::WriteArchives(const fs::path& outDir, std::string& error) const {
    SafPackOptions system{6, SafPackOptions::Method::Zlib, false};
    SafPackOptions script{6, SafPackOptions::Method::Lzss, true};
    SafPackOptions sound{5, SafPackOptions::Method::Store, false};
    std::vector<uint8_t> a, b, c;
    // All three archives are built in memory before any file is written, so a packing failure
    // leaves outDir untouched.
    return BuildArchive(m_system, system, a, "system.saf", error) &&
           BuildArchive(m_script, script, b, "script.saf", error) &&
           BuildArchive(m_sound, sound, c, "sound.saf", error) &&
           WriteFile(outDir / "system.saf", a, error) &&
           WriteFile(outDir / "script.saf", b, error) && WriteFile(outDir / "sound.saf", c, error);
}

// Only the system tree is packed, with the same options as in WriteArchives; the script and sound
// trees are written as loose files.
bool SampleBuilder::WriteFolders(const fs::path& outDir, std::string& error) const {
    SafPackOptions system{6, SafPackOptions::Method::Zlib, false};
    std::vector<uint8_t> a;
    return BuildArchive(m_system, system, a, "system.saf", error) &&
           WriteFile(outDir / "system.saf", a, error) &&
           WriteTree(m_script, outDir / "script" / "data", error) &&
           WriteTree(m_sound, outDir / "script" / "sound", error);
}

} // namespace velmor::mksample
