// The list of fonts the player may choose for message text: the installed Japanese
// families of fixed pitch.
#pragma once

#include <string>
#include <vector>

namespace velmor {

// Family names (UTF-16) of the installed outline fonts (TrueType or OpenType) that
// support Japanese and are of fixed pitch, which includes the Japanese "dual" pitch of
// half-width ASCII beside full-width kana and kanji (IPAGothic, IPAMincho); proportional
// families (IPAPGothic) are left out, and so are names beginning with "@". Each family
// once, in fontconfig's enumeration order. Reads the installed fonts and changes
// nothing, so a settings dialog may call it whenever it opens. Main thread only.
std::vector<std::u16string> ListJapaneseFonts();

} // namespace velmor
