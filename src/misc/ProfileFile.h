// A settings file in the profile ("INI") format: "[section]" lines and "Key=Value"
// lines, read and written with the semantics of the private profile strings the game's
// settings files were made for, so that files written elsewhere read the same here.
// The file is UTF-8 text, so that Japanese face names survive as they are; a file in
// Shift-JIS (as written on Windows) is read in that encoding and written back in UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class ProfileFile {
public:
    // Values are read as into a buffer of 256 characters: longer ones are cut at 255.
    static constexpr size_t kValueChars = 255;

    // Reads the file at `path`. A missing file is an empty profile. False when the file
    // exists but cannot be read (a folder, no permission); the profile is then empty.
    bool Load(const std::string& path);
    // Takes the profile from the text of a file.
    void Parse(std::string_view text);

    // The value of `key` in `section`, or none when the section or the key is absent.
    // Section and key names are compared without regard to ASCII case; the value loses
    // blanks at both ends and one pair of enclosing quotes.
    std::optional<std::u16string> Find(std::u16string_view section, std::u16string_view key) const;
    // The same with a default for an absent key (an empty value is not absent).
    std::u16string Get(std::u16string_view section, std::u16string_view key,
                       std::u16string_view fallback) const;

    // Replaces the key's line in place, or adds it at the end of its section (the
    // section at the end of the file when it is new). Other lines stay as they are.
    // Line breaks inside the value become spaces, as a value is one line.
    void Set(std::u16string_view section, std::u16string_view key, std::u16string_view value);

    // The profile as file text.
    std::string Text() const;
    // Writes the profile to `path` through a temporary file ("<file>.tmp") in the same
    // folder that then replaces it, so that a crash never leaves half a file. A link is
    // written at its target and stays a link. False on any failure.
    bool Save(const std::string& path) const;
    // Whether the file at `path` exists and is read-only (no write permission bit, or
    // none for this user): such a file is left as it is.
    static bool IsReadOnly(const std::string& path);

private:
    // The file a write to `path` changes: the target of a link, else `path` itself.
    static std::string WritePath(const std::string& path);
    // Index of the key's line (first in file order), or of the line after which a new key of
    // the section belongs; `found` tells which. -1 when the section does not exist.
    long Locate(std::string_view section, std::string_view key, bool& found) const;

    std::vector<std::string> m_lines; // without line ends
    bool m_bCrLf = false;             // the file ended its lines with CR LF
};

} // namespace velmor
