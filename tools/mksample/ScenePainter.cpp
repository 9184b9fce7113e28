#include "ScenePainter.h"

#include "InterfacePainter.h"
#include "LabelPainter.h"
#include "SceneKit.h"

namespace velmor::mksample {

void PaintScene(const Asset& asset, const PictureSet&, Canvas& out) {
    if (asset.kind == "diff") {
        return;
    }
    PaintNightBackdrop(out, 0.2f, 5);
    DrawText(out, asset.name.c_str(), 400, 280, 32, {255, 255, 255, 255});
}

} // namespace velmor::mksample
