// The CG album of the title's extras: pages of thumbnails laid out as the `cgalbum`
// element of "config.xml" says, each unlocked once GRP has shown its picture group in any
// game (the album list). Clicking an unlocked thumbnail shows its pictures full-screen,
// one after another and round again, until a right click.
#pragma once

#include "script/screens/SceneReplayLayout.h"
#include "script/screens/ThumbnailPages.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class GameSession;
class NameList;

// The album's layout has the scene replay's form, read from `cgalbum`.
using CgAlbumLayout = SceneReplayLayout;
CgAlbumLayout ReadCgAlbumLayout(std::string_view xml);

class CgAlbum : public ThumbnailPages {
public:
    explicit CgAlbum(GameSession& session);

    // The album row of entry `entry` of `page`: its global index when `album` holds its
    // flag (ignoring case), or the locked row after the last thumbnail.
    static int32_t ThumbnailRow(const CgAlbumLayout& layout, size_t page, size_t entry,
                                const NameList& album);

private:
    // The album music plays from the start; the caller restarts its own.
    void Enter() override;
    void BuildingPage(size_t page) override;
    int32_t RowOf(size_t page, size_t entry) const override;
    // Shows the thumbnail's pictures.
    void Open(const CgAlbumLayout::Entry& entry) override;
};

// The album of the title's extras; returns when the player leaves it.
void ShowCgAlbum(GameSession& session);
// The viewer of one thumbnail: the pictures `text` names (separated by ",", empty names
// included) one after another, back to the first after the last, until a right click.
void ShowCgPictures(GameSession& session, std::u16string_view text);
// One picture composed full-screen as GRP composes it, shown until a left click (true) or
// a right click (false), returning once both buttons are up. A missing picture is told
// in a box and passed over.
bool ComposeCgPicture(GameSession& session, std::u16string_view name);
// The names of a thumbnail's text, split at every ",".
std::vector<std::u16string> SplitCgNames(std::u16string_view text);

} // namespace velmor
