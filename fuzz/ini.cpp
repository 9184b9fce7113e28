// The settings file is outside input: any bytes must read into a settings record and
// write back without a crash. Once written, the file must read back to what was
// written (the first write may normalise values, such as DisplaySpeed=5 to "1").
#include "misc/ProfileFile.h"
#include "misc/Settings.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
velmor::SettingsRecord WriteAndRead(const velmor::SettingsRecord& settings) {
    velmor::ProfileFile written;
    velmor::WriteSettings(written, settings, settings.fullScreen != 0);
    velmor::ProfileFile again;
    again.Parse(written.Text());
    return velmor::ReadSettings(again);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmor::ProfileFile profile;
    profile.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    velmor::SettingsRecord first = velmor::ReadSettings(profile);
    velmor::WriteSettings(profile, first, first.fullScreen != 0);
    (void)profile.Text();

    velmor::SettingsRecord normalised = WriteAndRead(first);
    if (!(WriteAndRead(normalised) == normalised)) {
        std::abort();
    }
    return 0;
}
