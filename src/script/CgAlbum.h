// The CG album of the title's extras: pages of thumbnails laid out as the `cgalbum`
// element of "config.xml" says, each unlocked once GRP has shown its picture group in any
// game (the album list). Clicking an unlocked thumbnail shows its pictures full-screen,
// one after another and round again, until a right click.
#pragma once

#include "dxdraw/DxSprite.h"
#include "lib/ComPtr.h"
#include "script/MenuButtons.h"
#include "script/SceneReplayLayout.h"
#include "script/ScopedView.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class NameList;

// The album's layout has the scene replay's form, read from `cgalbum`.
using CgAlbumLayout = SceneReplayLayout;
CgAlbumLayout ReadCgAlbumLayout(std::string_view xml);

class CgAlbum {
public:
    // Shows the pages, from the first, until the player leaves. The album music plays
    // from the start; the caller restarts its own.
    void Run();

    // The album row of entry `entry` of `page`: its global index when `album` holds its
    // flag (ignoring case), or the locked row after the last thumbnail.
    static int32_t ThumbnailRow(const CgAlbumLayout& layout, size_t page, size_t entry,
                                const NameList& album);

private:
    void Build(size_t page);
    void Clear();
    void ShowPage(bool shown);
    // Acts on entry `hit` of the page; false when the album is to be left.
    bool Act(int hit, size_t& page);

    CgAlbumLayout m_layout;
    ComPtr<DxDraw::DxSurface32> m_pPage;
    ComPtr<DxDraw::DxSurface32> m_pThumbnails;
    std::vector<std::unique_ptr<ScopedView<DxDraw::DxSprite>>> m_sprites;
    std::vector<bool> m_unlocked;
    MenuButtons m_buttons;
};

// The album of the title's extras; returns when the player leaves it.
void ShowCgAlbum();
// The viewer of one thumbnail: the pictures `text` names (separated by ",", empty names
// included) one after another, back to the first after the last, until a right click.
void ShowCgPictures(std::u16string_view text);
// One picture composed full-screen as GRP composes it, shown until a left click (true) or
// a right click (false), returning once both buttons are up. A missing picture is told
// in a box and passed over.
bool ComposeCgPicture(std::u16string_view name);
// The names of a thumbnail's text, split at every ",".
std::vector<std::u16string> SplitCgNames(std::u16string_view text);

} // namespace velmor
