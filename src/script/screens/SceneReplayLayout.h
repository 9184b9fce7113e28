// The layout of the scene replay pages, from the `sceneplay` element of "config.xml": the
// thumbnails' size and cells, the exit, previous and next buttons, and the pages of scene
// entries, each with its place on the screen and its flag (the scene's unlock name and
// the label where it begins). The CG album's `cgalbum` element has the same form; its
// entries' text names the pictures of each thumbnail.
#pragma once

#include "archive/IArchive.h"
#include "lib/WinTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class NameList;

struct SceneReplayLayout {
    enum Button { kExit, kPrevious, kNext, kButtonCount };

    // A button of the page: its place on the screen and its two cells in the page picture.
    struct PageButton {
        RECT place;
        RECT normal;
        RECT lit;
    };
    struct Entry {
        POINT pos;
        std::u16string flag;
        std::u16string text; // the element's text content
    };

    int32_t width = 140;
    int32_t height = 105;
    int32_t litX = 0;    // the hover column of the thumbnail atlas
    int32_t rowStep = 0; // row i of the atlas starts at i × rowStep
    std::array<PageButton, kButtonCount> buttons{};
    std::vector<std::vector<Entry>> pages; // never empty

    // The number of entries on all pages, and the global index of `page`'s first.
    int32_t Total() const;
    int32_t FirstIndex(size_t page) const;
    // The atlas cell of thumbnail `index` (Total() for a locked one).
    RECT ThumbnailCell(int32_t index, bool lit) const;
};

// Reads the `sceneplay` element of the Shift-JIS "config.xml" text `xml`. A document that
// does not parse, a missing `sceneplay`, button or page, or an entry without its `pos` or
// `flag`, or a value that is not the numbers it must be, is an engine error that names
// the element or attribute.
SceneReplayLayout ReadSceneReplayLayout(std::string_view xml);
// The same for "config.xml" in `scriptArchive`.
SceneReplayLayout LoadSceneReplayLayout(IArchive* scriptArchive);
// The same from the element `name` of that form (the album's `cgalbum`); the errors name
// it in place of `sceneplay`.
SceneReplayLayout ReadThumbnailLayout(std::string_view xml, std::u16string_view name);
SceneReplayLayout LoadThumbnailLayout(IArchive* scriptArchive, std::u16string_view name);

// Whether the scene of `flag` has been unlocked: its flag is in `scenes` (ignoring case).
bool IsSceneUnlocked(const NameList& scenes, std::u16string_view flag);

} // namespace velmor
