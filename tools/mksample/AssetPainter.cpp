#include "AssetPainter.h"

#include "AlbumPainter.h"
#include "CharacterPainter.h"
#include "InterfacePainter.h"
#include "ScenePainter.h"

#include <algorithm>

namespace velmor::mksample {

namespace {

bool IsAtlasOfOthers(const std::string& kind) {
    return kind == "cg-thumb" || kind == "scene-thumb" || kind == "backlog-face";
}

// JPEG for opaque full-screen pictures, PNG for anything with transparency; one credit
// picture is a TIFF (the brand logo) and the backlog's faces a BMP, so that every format
// the loader reads is in the game.
PictureFormat FormatFor(const Asset& a) {
    if (a.kind == "background" || a.kind == "event" || a.kind == "chr-bg") {
        return PictureFormat::Jpeg;
    }
    if (a.kind == "credit") {
        return PictureFormat::Jpeg;
    }
    if (a.kind == "backlog-face") {
        return PictureFormat::Bmp;
    }
    return PictureFormat::Png;
}

bool PaintAsset(const Asset& a, const SampleConfig& config, const PictureSet& done, Canvas& out,
                std::string& error) {
    if (a.width <= 0 || a.height <= 0) {
        error = "assets.tsv(" + std::to_string(a.line) + "): a picture needs a size";
        return false;
    }
    out = Canvas(a.width, a.height);
    const std::string& k = a.kind;
    if (k == "background" || k == "chr-bg" || k == "event" || k == "diff" || k == "credit") {
        PaintScene(a, done, out);
    } else if (k == "chr-body" || k == "chr-face") {
        PaintCharacter(a, out);
    } else if (k == "cg-page" || k == "scene-page" || k == "cg-thumb" || k == "scene-thumb" ||
               k == "backlog-face") {
        PaintAlbum(a, config, done, out);
    } else {
        error = "assets.tsv(" + std::to_string(a.line) + "): unknown picture kind '" + k + "'";
        return false;
    }
    return true;
}

} // namespace

bool PaintAllPictures(const std::vector<Asset>& assets, const SampleConfig& config,
                      PictureSet& pictures, std::string& error) {
    PaintInterface(pictures, {config.menuX, config.menuY});
    std::vector<const Asset*> order;
    for (const Asset& a : assets) {
        if (a.archive != "sound") {
            order.push_back(&a);
        }
    }
    // Difference layers and thumbnails look at the pictures drawn before them.
    std::stable_partition(order.begin(), order.end(),
                          [](const Asset* a) { return !IsAtlasOfOthers(a->kind); });
    for (const Asset* a : order) {
        Picture picture;
        picture.format = FormatFor(*a);
        picture.archive = a->archive;
        if (!PaintAsset(*a, config, pictures, picture.canvas, error)) {
            return false;
        }
        pictures[a->name] = std::move(picture);
    }
    return true;
}

} // namespace velmor::mksample
