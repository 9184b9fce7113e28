/*
 * Text helpers for the reading aids that read no global state: LogLine strips line breaks,
 * MessageUtterance applies it to both sides of a leading 【name】, and SpeaksMessage decides only
 * from the aids it is given.
 */
#include "script/core/Utterance.h"

#include "misc/Settings.h"

namespace velmor {

namespace {

constexpr char16_t kSpeakerOpen = u'【';
constexpr char16_t kSpeakerClose = u'】';
// Spoken between the speaker's name and the line, so that the two do not run together.
constexpr std::u16string_view kAfterSpeaker = u"、";

} // namespace

std::u16string LogLine(std::u16string_view message) {
    std::u16string out;
    out.reserve(message.size());
    for (char16_t c : message) {
        if (c != u'\n' && c != u'\r') {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string MessageUtterance(std::u16string_view message) {
    // Only a bracket at the very start marks a speaker; an opening bracket with no closing one
    // leaves the text as it is, brackets included.
    if (message.empty() || message[0] != kSpeakerOpen) {
        return LogLine(message);
    }
    const size_t close = message.find(kSpeakerClose);
    if (close == std::u16string_view::npos) {
        return LogLine(message);
    }
    const std::u16string line = LogLine(message.substr(close + 1));
    // For "【A】\nhello" the speaker part is "A" and the line is "hello", which gives "A、hello"; an
    // empty speaker or an empty line drops the pause.
    std::u16string out = LogLine(message.substr(1, close - 1));
    if (!out.empty() && !line.empty()) {
        out += kAfterSpeaker;
    }
    return out + line;
}

bool SpeaksMessage(const ReadingAids& aids, bool voiced) {
    return aids.selfVoicing != 0 && (!voiced || aids.selfVoicingOverVoices != 0);
}

} // namespace velmor
