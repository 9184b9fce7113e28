// The command line of the game: tokens split at blanks and tabs, double quotes group
// text, "@FILE" reads more tokens from a file, and switches are known by their second
// character ("-A", "-D", "-M", "-S", "-W", "--SELDRIVER"). Options beginning with "--"
// and a word of the headless harness ("--headless", "--replay=FILE" ...) are the
// program's own and never clash: the switch parser ignores any other "--" token.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmor {

struct Switches {
    bool alwaysArchives = false; // "-A"
    int debugLevel = 0;          // "-D" 1, "-D2" 2
    bool noMmx = false;          // "-M"
    bool noSound = false;        // "-S"
    bool windowed = false;       // "-W"
    bool selectDriver = false;   // "--SELDRIVER"
};

// Splits a command line into tokens.
std::vector<std::string> SplitCommandLine(const std::string& line);

// Replaces every "@FILE" token with the tokens of that file. On a file that cannot be
// opened, or is not a regular file of at most 64 KiB, returns nothing and sets `missing`
// to its name.
std::optional<std::vector<std::string>> ExpandResponseFiles(const std::vector<std::string>& tokens,
                                                            std::string& missing);

// Reads the switches of `tokens`; the first token that does not begin with "-" is the
// executable's path and is skipped, as are other non-switch tokens.
Switches ParseSwitches(const std::vector<std::string>& tokens);

} // namespace velmor
