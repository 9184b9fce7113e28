// What the scene replay's and the CG album's layout tests share: the exit, previous and
// next buttons as attributes of the layout's element, and the message of the engine error
// that reading a layout raises.
#pragma once

#include "misc/Error.h"
#include "script/screens/SceneReplayLayout.h"

#include <string>
#include <string_view>

namespace velmor {

inline constexpr const char* kPageButtons = R"( exit="660,548,120,40,0,600,0,640"
      prev="40,548,120,40,128,600,128,640" next="180,548,120,40,256,600,256,640")";

// The message of the engine error that `read` raises for `xml`; empty when none is raised.
inline std::u16string LayoutErrorOf(SceneReplayLayout (*read)(std::string_view),
                                    const std::string& xml) {
    try {
        read(xml);
    } catch (const ExceptionHandleT& e) {
        return e.Message();
    }
    return {};
}

} // namespace velmor
