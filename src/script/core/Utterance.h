// What the reading aids make of the text on screen: the words spoken for a message, the
// line the text log keeps of it, and whether a message is spoken at all.
#pragma once

#include <string>
#include <string_view>

namespace velmor {

struct ReadingAids;

// The words spoken for a message whose names are in place: a speaker's name in 【】 first,
// without the brackets and with a pause after it, then the text; line breaks left out.
std::u16string MessageUtterance(std::u16string_view message);
// The text log's line of a message whose names are in place: the message without its line
// breaks (and carriage returns).
std::u16string LogLine(std::u16string_view message);
// Whether a message is spoken: with self-voicing on, and for a line the game voices only
// when the player asked for that too (the game's own voices come first).
bool SpeaksMessage(const ReadingAids& aids, bool voiced);

} // namespace velmor
